#pragma once
// The probe the GUI test drives (tests/shell/gui_test.sh), in the probe program only, in the mode
// NIMBRADOCK_SELFTEST names:
//   "bridge":  reports what the dock page rendered from its get_windows call (its text, the bar's
//              element and the handles of its cards, beside those get_windows listed), marks local
//              storage, puts a frame of another origin into the page (which must not load), opens
//              https popups of another origin, each of which tries every way to reach the command
//              channel and reports what happened, one asking for 6000 x 6000 pixels, and asks for
//              popups of file:, data:, javascript:, plain http and the dock's own page, which must
//              be denied; then asks a few shell facilities, sends the page an event from a thread
//              other than the main one, turns autostart on, asks for tray mode and binds a
//              shortcut (which the GUI test presses), reports every event the page receives and,
//              on SIGUSR1, turns autostart off and closes the dock through close_manager as the
//              page would.
//   "attacks": reads the storage mark; sends a message with a wrong key while the dock shows its
//              own page (then the same message with the right key, which must pass); tries to
//              load a page of another origin into the dock view; then opens an https popup that
//              navigates its opener to a foreign page and bounces it between that page and the
//              dock's own while events stream to the page; reports every document the dock view
//              committed to and says "done".
// It only adds pages at another origin (nimbradock://probe, and the https and http pages of the
// test's web server, whose certificate it accepts) and lines on standard error; it changes
// nothing about what the channel, the navigation policy or the popup policy accept.

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/gtk/gui_app.h"

namespace nimbradock::shell::gtk {

enum class SelfTestMode { Bridge, Attacks };

// The probe's own script world in the pages, which no page script can enter.
inline constexpr const char* kProbeWorld = "nimbradock-selftest";
inline constexpr const char* kStorageKey = "nimbradock-selftest-mark";
inline constexpr unsigned kPollMs = 200;

// One line "selftest: LINE" on standard error, which gui_test.sh reads.
void say(const std::string& line);

// The mode NIMBRADOCK_SELFTEST asks for; nothing when it is unset or names no mode.
std::optional<SelfTestMode> selftest_requested();

// The test's web server (gui_test.sh): NIMBRADOCK_PROBE_WEB, the https origin of the popups;
// NIMBRADOCK_PROBE_FOREIGN, the plain http origin of the foreign page; NIMBRADOCK_PROBE_CERT, the
// https server's certificate, which the probe accepts for 127.0.0.1.
struct ProbeWeb {
    std::string https_origin;
    std::string foreign_origin;
    std::string certificate;
};
std::optional<ProbeWeb> probe_web_from_environment();

// The probe pages served at nimbradock://probe/ while a self-test runs.
std::optional<ServedFile> selftest_page(std::string_view host, std::string_view path);
// Writes the pages of the test's web server (popup.html, attack.html, foreign.html) into `folder`.
bool write_web_pages(const std::string& folder);

class SelfTest final : public ChannelObserver,
                       public PopupWindows::Observer,
                       public DockNavigation::Observer,
                       public std::enable_shared_from_this<SelfTest> {
public:
    static std::shared_ptr<SelfTest> start(SelfTestMode mode, const DockProbeAccess& dock, ProbeWeb web);
    ~SelfTest() override;

    void command_accepted(const BridgeMessage& message) override;
    void reply_sent(std::string_view command, const Json& id, const CommandResult& result) override;
    void message_refused(std::string_view uri, std::string_view reason) override;
    void popup_shown(const std::string& label, GtkWindow* window) override;
    void popup_denied(std::string_view uri) override;
    void navigation_refused(std::string_view uri, NavigationVerdict verdict) override;

private:
    using Step = void (SelfTest::*)();
    using ResultStep = void (SelfTest::*)(const std::optional<std::string>& result);

    SelfTest(SelfTestMode mode, const DockProbeAccess& dock, ProbeWeb web);

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept;
    static gboolean on_usr1(gpointer self) noexcept;

    // Runs `step` after `delay_ms`, or a script with its text result; neither runs once the
    // self-test is gone.
    void later(unsigned delay_ms, Step step);
    void evaluate(WebKitWebView* view, const std::string& script, const char* world, ResultStep done);
    void ignore_result(const std::optional<std::string>&) { }
    // Posts a command exactly as the view does, through the page's message handler.
    void post_from_page(int id, std::string_view command, std::string_view args_json);
    // Posts an envelope from the bridge's own script world, with the key given.
    void post_with_key(int id, const std::string& key);

    // Waits until the page shows windows get_windows answered, then runs `then`.
    void wait_for_page(Step then);
    void poll_page_text();
    void page_text_read(const std::optional<std::string>& text);
    void storage_read(const std::optional<std::string>& mark);

    // "bridge" (probe_bridge.cpp)
    void run_probes();
    void bar_read(const std::optional<std::string>& facts);
    void ask_for_popups();
    void popup_answer_read(const std::optional<std::string>& answer);
    void poll_reports();
    void reports_read(const std::optional<std::string>& reports);
    void ask_shell_facilities();
    void send_event();
    void emit_from_worker(const std::optional<std::string>& watching);
    void poll_events();
    void events_read(const std::optional<std::string>& events);
    void finish_bridge();

    // "attacks" (probe_attacks.cpp)
    void run_attacks();
    void wrong_key();
    void load_foreign_page();
    void foreign_load_refused();
    void open_attack_popup();
    void poll_attack_popup();
    void attack_popup_title_read(const std::optional<std::string>& title);
    void start_event_stream();
    void stop_event_stream();
    void after_bounces();
    void report_view_address();

    SelfTestMode m_mode;
    WebKitWebView* m_view;
    std::string m_key;
    EventEmitter& m_events;
    ProbeWeb m_web;
    std::size_t m_events_seen = 0;

    // The windows get_windows answered, by handle; the page shows each as a card except the
    // foreground one, which it shows in the free area instead.
    std::vector<std::pair<long long, std::string>> m_windows;
    std::optional<long long> m_foreground;
    bool m_windows_answered = false;
    bool m_kind_answered = false;
    std::string m_last_text;
    Step m_when_page_ready = nullptr;

    bool m_ready = false;
    bool m_finish_requested = false;
    bool m_event_sent = false;
    std::set<long long> m_pending_replies;
    guint m_usr1_source = 0;

    WebKitWebView* m_attack_popup = nullptr;
    std::jthread m_event_stream;
};

} // namespace nimbradock::shell::gtk
