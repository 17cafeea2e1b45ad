#pragma once
// The probe the GUI test drives (tests/shell/gui_test.sh), in the probe program only, in the mode
// NIMBRADOCK_SELFTEST names:
//   "bridge":  reports what the dock page rendered from its get_windows call, marks local
//              storage, puts a frame of another origin into the page and opens two popups of
//              another origin, each of which tries every way to reach the command channel and
//              reports what happened, and a third popup with the dock's own page, whose bridge
//              must stay locked; then asks a few shell facilities, sends the page an event from
//              a thread other than the main one and, on SIGUSR1, closes the dock through
//              close_manager as the page would.
//   "foreign": reads the storage mark, then navigates the dock view to a page of another origin
//              and posts a command from there through the bridge's own script world, with the
//              dock page's key even, which the channel must refuse.
// It only adds pages at another origin (nimbradock://probe) and lines on standard error; it
// changes nothing about what the channel accepts.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "channel/event_emitter.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/page_channel.h"
#include "shell/gtk/popup_windows.h"

namespace nimbradock::shell::gtk {

enum class SelfTestMode { Bridge, Foreign };

// The mode NIMBRADOCK_SELFTEST asks for; nothing when it is unset or names no mode.
std::optional<SelfTestMode> selftest_requested();

// The probe pages (selftest_pages.cpp), served at nimbradock://probe/ while a self-test runs.
std::optional<ServedFile> selftest_page(std::string_view host, std::string_view path);

class SelfTest final : public ChannelObserver,
                       public PopupWindows::Observer,
                       public std::enable_shared_from_this<SelfTest> {
public:
    static std::shared_ptr<SelfTest> start(
        SelfTestMode mode, WebKitWebView* dock_view, std::string bridge_key, EventEmitter& events);
    ~SelfTest() override;

    void command_accepted(const BridgeMessage& message) override;
    void reply_sent(std::string_view command, const Json& id, const CommandResult& result) override;
    void message_refused(std::string_view uri, std::string_view reason) override;
    void popup_shown(const std::string& label, GtkWindow* window) override;

private:
    SelfTest(SelfTestMode mode, WebKitWebView* view, std::string key, EventEmitter& events)
        : m_mode(mode)
        , m_view(view)
        , m_key(std::move(key))
        , m_events(events)
    {
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept;
    static gboolean on_usr1(gpointer self) noexcept;

    void poll_page_text();
    void run_probes();
    void poll_reports();
    void ask_shell_facilities();
    void send_event();
    void emit_from_worker(const std::optional<std::string>&);
    void poll_events();
    void events_read(const std::optional<std::string>& events);
    void finish_bridge();
    void post_from_page(int id, std::string_view command, std::string_view args_json);
    void post_from_foreign_page();
    // Runs `step` after `delay_ms`, or a script with its text result; neither runs once the
    // self-test is gone.
    void later(unsigned delay_ms, void (SelfTest::*step)());
    void evaluate(WebKitWebView* view, const std::string& script, const char* world,
        void (SelfTest::*done)(const std::optional<std::string>& result));
    void page_text_read(const std::optional<std::string>& text);
    void storage_read(const std::optional<std::string>& mark);
    void reports_read(const std::optional<std::string>& reports);
    void poll_app_popup();
    void app_popup_text_read(const std::optional<std::string>& text);
    void app_popup_bridge_read(const std::optional<std::string>& state);
    void foreign_title_read(const std::optional<std::string>& title);
    void ignore_result(const std::optional<std::string>&) { }

    SelfTestMode m_mode;
    WebKitWebView* m_view;
    std::string m_key;
    EventEmitter& m_events;
    bool m_event_sent = false;
    // The windows get_windows answered, by handle; the page shows each as a card except the
    // foreground one, which it shows in the free area instead.
    std::vector<std::pair<long long, std::string>> m_windows;
    std::optional<long long> m_foreground;
    bool m_windows_answered = false;
    bool m_kind_answered = false;
    bool m_probes_started = false;
    bool m_foreign_started = false;
    bool m_foreign_posted = false; // refusals before this are the dock page's own late messages
    bool m_ready = false;
    bool m_finish_requested = false;
    std::string m_last_text;
    std::string m_last_popup_text;
    WebKitWebView* m_app_popup = nullptr;
    std::set<long long> m_pending_replies;
    guint m_usr1_source = 0;
};

} // namespace nimbradock::shell::gtk
