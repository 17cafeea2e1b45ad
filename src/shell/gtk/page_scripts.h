#pragma once
// The native -> page half of the command channel: scripts run in the dock page (replies and
// events), and the event emitter the native core pushes events through. It also follows the dock
// view's loads, so the channel knows which document the view has committed to
// (shell/navigation_policy.h).

#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "channel/event_emitter.h"
#include "shell/navigation_policy.h"

namespace nimbradock::shell::gtk {

class PageScripts : public std::enable_shared_from_this<PageScripts> {
public:
    PageScripts() = default;
    ~PageScripts();
    PageScripts(const PageScripts&) = delete;
    PageScripts& operator=(const PageScripts&) = delete;

    // Main thread. The view stays ours to destroy; detach before it goes.
    void attach(WebKitWebView* view);
    void detach();
    WebKitWebView* view() const { return m_view; }

    // Whether the dock view has committed to a document of the page origin, with no load
    // pending, and that document's address ("" when none). Main thread.
    bool trusted() const { return m_view && m_trust.trusted(); }
    const std::string& committed_uri() const { return m_trust.committed_uri(); }

    // Any thread: runs `script` in the dock page's main world (or the named script world) on the
    // main thread, provided the dock view then shows a committed document of its own origin
    // (results never reach a page that navigated away, nor one that is still loading).
    void post(std::string script, const char* world = nullptr);

private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept;
    static void on_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) noexcept;
    void run(const std::string& script, const char* world);

    WebKitWebView* m_view = nullptr; // main thread only
    PageTrust m_trust; // main thread only
};

// Pushes native events to the page as window.__nimbradock.emit(event, payload).
class PageEmitter final : public EventEmitter {
public:
    explicit PageEmitter(std::shared_ptr<PageScripts> scripts)
        : m_scripts(std::move(scripts))
    {
    }
    void emit(std::string_view event, const nlohmann::ordered_json& payload) override;

private:
    std::shared_ptr<PageScripts> m_scripts;
};

} // namespace nimbradock::shell::gtk
