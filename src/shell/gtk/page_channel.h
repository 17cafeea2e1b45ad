#pragma once
// The page -> native half of the command channel, and who may use it.
//
// Only the dock window's own page, in its main frame, at the page origin, reaches the dispatcher:
// - the native message handler exists only in a script world of its own, which no page script
//   can enter; the one script in that world is our bridge, injected into the top frame of pages
//   at the page origin only. It forwards what the page's main world hands it through a DOM event
//   on the top document, which frames of other origins cannot reach;
// - popups share the opener's web process and, with it, its scripts and handler, so a popup at
//   the page origin runs a bridge too; and a message does not say which view sent it. Hence the
//   key: a bridge holds its messages until it has the key, and the key is only ever handed to
//   the bridge in the dock view (a script run in that view, after any bridge says hello). A
//   message without the key is refused;
// - at every message the dock view must have committed to a document of the page origin, with
//   no load pending (shell/navigation_policy.h);
// - the message must be well formed and at most kMaxBridgeMessageBytes long.
// A command past kMaxCommandsInFlight is answered with kBusyError instead of run.
// Anything refused is dropped with one line on standard error.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "channel/dispatcher.h"
#include "shell/bridge_message.h"
#include "shell/commands_in_flight.h"
#include "shell/gtk/page_scripts.h"
#include "shell/shell_commands.h"

namespace nimbradock::shell::gtk {

// The script world that holds the message handler.
inline constexpr const char* kBridgeWorld = "nimbradock-bridge";
// The DOM event that carries a message from the page's main world to the bridge world.
inline constexpr std::string_view kBridgeEvent = "nimbradock-bridge-message";

// Watches the channel's traffic (diagnostics and the self-test). Main thread.
class ChannelObserver {
public:
    virtual ~ChannelObserver() = default;
    virtual void bridge_hello() { }
    virtual void command_accepted(const BridgeMessage&) { }
    virtual void reply_sent(std::string_view /*command*/, const Json& /*id*/, const CommandResult&) { }
    virtual void message_refused(std::string_view /*uri*/, std::string_view /*reason*/) { }
};

class PageChannel : public std::enable_shared_from_this<PageChannel> {
public:
    // `key` is the per-run secret only the dock view's bridge is handed (make_bridge_key).
    PageChannel(Dispatcher& dispatcher, std::shared_ptr<PageScripts> scripts, std::string key);
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    // Puts the bridge scripts and the message handler into the dock view's content manager.
    void install(WebKitUserContentManager* manager);
    void add_observer(ChannelObserver* observer) { m_observers.push_back(observer); }

    // The key only the dock view's bridge holds. For the self-test, which plays a foreign page
    // that somehow has it.
    const std::string& key() const { return m_key; }

private:
    static void on_script_message(
        WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self) noexcept;
    void receive(std::string_view text);
    void receive_command(const std::string& uri, const KeyedMessage& envelope);
    void refuse(std::string_view uri, std::string_view reason);
    void send_reply(const std::string& command, const Json& id, const CommandResult& result);

    Dispatcher& m_dispatcher;
    std::shared_ptr<PageScripts> m_scripts;
    const std::string m_key;
    WebKitUserContentManager* m_manager = nullptr;
    gulong m_handler_id = 0;
    std::vector<ChannelObserver*> m_observers;
    CommandsInFlight m_in_flight { kMaxCommandsInFlight };
};

} // namespace nimbradock::shell::gtk
