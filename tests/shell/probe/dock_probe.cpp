#include "dock_probe.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include <glib-unix.h>

#include "shell/gtk/gobject_ptr.h"
#include "shell/page_origin.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr const char* kProbeWorld = "nimbradock-selftest";
constexpr const char* kStorageKey = "nimbradock-selftest-mark";
constexpr unsigned kPollMs = 200;
constexpr int kFirstShellId = 7300;
constexpr int kCloseId = 7399;
constexpr std::size_t kMaxPrinted = 400;

std::string one_line(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += " | ";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string shortened(std::string text)
{
    if (text.size() > kMaxPrinted)
        text = text.substr(0, kMaxPrinted) + "...";
    return text;
}

void say(const std::string& line)
{
    g_printerr("selftest: %s\n", line.c_str());
}

struct Evaluation {
    std::weak_ptr<SelfTest> self;
    std::function<void(SelfTest&, const std::optional<std::string>&)> done;
};

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) noexcept
{
    std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* raw_error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
    GErrorPtr error(raw_error);
    auto owned = adopt(value);
    std::optional<std::string> text;
    if (value) {
        GCharPtr string(jsc_value_to_string(value));
        if (string)
            text = string.get();
    }
    if (error)
        say(std::string("script failed: ") + error->message);
    if (auto self = evaluation->self.lock())
        evaluation->done(*self, text);
}

} // namespace

std::optional<SelfTestMode> selftest_requested()
{
    const char* value = std::getenv("NIMBRADOCK_SELFTEST");
    if (!value)
        return std::nullopt;
    const std::string mode(value);
    if (mode == "bridge")
        return SelfTestMode::Bridge;
    if (mode == "foreign")
        return SelfTestMode::Foreign;
    g_printerr("nimbradock: NIMBRADOCK_SELFTEST=%s names no self-test (bridge, foreign); ignored\n", value);
    return std::nullopt;
}

std::shared_ptr<SelfTest> SelfTest::start(
    SelfTestMode mode, WebKitWebView* dock_view, std::string bridge_key, EventEmitter& events)
{
    std::shared_ptr<SelfTest> test(new SelfTest(mode, dock_view, std::move(bridge_key), events));
    g_printerr("nimbradock: self-test mode %s: serving probe pages at nimbradock://probe\n",
        mode == SelfTestMode::Bridge ? "bridge" : "foreign");
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(dock_view), TRUE);
    g_object_add_weak_pointer(G_OBJECT(dock_view), reinterpret_cast<gpointer*>(&test->m_view));
    g_signal_connect(dock_view, "load-changed", G_CALLBACK(on_load_changed), test.get());
    test->m_usr1_source = g_unix_signal_add(SIGUSR1, on_usr1, test.get());
    return test;
}

SelfTest::~SelfTest()
{
    if (m_usr1_source)
        g_source_remove(m_usr1_source);
    if (m_app_popup)
        g_object_remove_weak_pointer(G_OBJECT(m_app_popup), reinterpret_cast<gpointer*>(&m_app_popup));
    if (m_view) {
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
    }
}

void SelfTest::later(unsigned delay_ms, void (SelfTest::*step)())
{
    struct Later {
        std::weak_ptr<SelfTest> self;
        void (SelfTest::*step)();
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, delay_ms,
        [](gpointer data) noexcept -> gboolean {
            auto* pending = static_cast<Later*>(data);
            if (auto self = pending->self.lock())
                ((*self).*(pending->step))();
            return G_SOURCE_REMOVE;
        },
        new Later { weak_from_this(), step }, [](gpointer data) noexcept { delete static_cast<Later*>(data); });
}

void SelfTest::evaluate(WebKitWebView* view, const std::string& script, const char* world,
    void (SelfTest::*done)(const std::optional<std::string>& result))
{
    if (!view)
        return;
    auto* evaluation = new Evaluation { weak_from_this(),
        [done](SelfTest& self, const std::optional<std::string>& result) { (self.*done)(result); } };
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), world, nullptr, nullptr, on_evaluated, evaluation);
}

void SelfTest::command_accepted(const BridgeMessage& message)
{
    // The foreign page's message got through: end the run at once so the test fails fast.
    if (m_mode == SelfTestMode::Foreign && message.id == Json(7100)) {
        say("the foreign page's message was accepted");
        say("done");
    }
}

void SelfTest::reply_sent(std::string_view command, const Json& id, const CommandResult& result)
{
    if (command == "get_windows" && result && result->is_array() && !m_windows_answered) {
        m_windows_answered = true;
        for (const Json& window : *result)
            m_windows.emplace_back(window.value("hwnd", 0LL), window.value("title", ""));
        say("get_windows answered through the bridge with " + std::to_string(m_windows.size()) + " windows");
        if (m_mode == SelfTestMode::Bridge)
            later(kPollMs, &SelfTest::poll_page_text);
        else
            evaluate(m_view, "String(localStorage.getItem('" + std::string(kStorageKey) + "'))", kProbeWorld,
                &SelfTest::storage_read);
    }
    if (command == "shell:desktop_kind")
        m_kind_answered = true;
    if (command == "get_foreground_app_window" && result && result->is_number_integer() && !m_foreground)
        m_foreground = result->get<long long>();
    if (!id.is_number_integer() || id.get<long long>() < 7000)
        return;
    say("reply " + std::string(command) + " id=" + id.dump() + " ok=" + (result ? "true " : "false ")
        + shortened(result ? result->dump() : Json(result.error()).dump()));
    m_pending_replies.erase(id.get<long long>());
    if (m_probes_started && !m_event_sent && m_pending_replies.empty())
        send_event();
}

void SelfTest::send_event()
{
    m_event_sent = true;
    // Watches the page's own event hook, which the view installed, without replacing it.
    evaluate(m_view, R"js((() => {
  const hooks = window.__nimbradock;
  if (!hooks) return 'no page hooks';
  const emit = hooks.emit;
  window.__selftestEvents = [];
  hooks.emit = (event, payload) => { window.__selftestEvents.push([event, payload]); emit(event, payload); };
  return 'watching';
})())js",
        nullptr, &SelfTest::emit_from_worker);
}

void SelfTest::emit_from_worker(const std::optional<std::string>& watching)
{
    say("page event hook: " + watching.value_or("(unreadable)"));
    // As the window watcher will: from a thread of its own, with text that needs escaping.
    std::thread worker([this] {
        m_events.emit("selftest-event", Json({ { "text", "line\u2028break \"quoted\" \u00e9" }, { "n", 1 } }));
    });
    worker.join();
    later(kPollMs, &SelfTest::poll_events);
}

void SelfTest::poll_events()
{
    evaluate(m_view, "JSON.stringify(window.__selftestEvents || [])", nullptr, &SelfTest::events_read);
}

void SelfTest::events_read(const std::optional<std::string>& events)
{
    Json list = Json::parse(events.value_or("[]"), nullptr, false);
    if (!list.is_array() || list.empty()) {
        later(kPollMs, &SelfTest::poll_events);
        return;
    }
    for (const Json& event : list)
        say("page received event " + event.dump(-1, ' ', true));
    m_ready = true;
    say("ready (SIGUSR1 finishes)");
    if (m_finish_requested)
        finish_bridge();
}

void SelfTest::message_refused(std::string_view uri, std::string_view reason)
{
    say("refused a message from " + std::string(uri) + ": " + std::string(reason));
    if (m_mode == SelfTestMode::Foreign && m_foreign_posted)
        say("done");
}

void SelfTest::popup_shown(const std::string& label, GtkWindow* window)
{
    say("popup " + label + " shown");
    if (label != "oauth-popup-3" || m_app_popup)
        return;
    m_app_popup = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
    g_object_add_weak_pointer(G_OBJECT(m_app_popup), reinterpret_cast<gpointer*>(&m_app_popup));
}

void SelfTest::poll_page_text()
{
    evaluate(m_view, "document.body ? document.body.innerText : ''", kProbeWorld, &SelfTest::page_text_read);
}

void SelfTest::page_text_read(const std::optional<std::string>& text)
{
    const std::string current = text.value_or("");
    const bool stable = current == m_last_text;
    if (!stable)
        say("page text: " + one_line(current));
    m_last_text = current;
    const bool all_cards = m_foreground && std::ranges::all_of(m_windows, [&](const auto& window) {
        return window.first == *m_foreground || current.find(window.second) != std::string::npos;
    });
    if (stable && all_cards && m_kind_answered && !m_probes_started)
        run_probes();
    else
        later(kPollMs, &SelfTest::poll_page_text);
}

void SelfTest::run_probes()
{
    m_probes_started = true;
    evaluate(m_view,
        "(() => { const before = localStorage.getItem('" + std::string(kStorageKey) + "'); localStorage.setItem('"
            + std::string(kStorageKey) + "', 'kept'); return String(before); })()",
        kProbeWorld, &SelfTest::storage_read);
    evaluate(m_view, R"js(window.__selftestReports = [];
addEventListener('message', (event) => {
  if (event.origin === 'nimbradock://probe' && typeof event.data === 'string' && event.data.startsWith('report '))
    window.__selftestReports.push(event.data.slice(7));
});
const frame = document.createElement('iframe');
frame.src = 'nimbradock://probe/frame.html';
frame.style.cssText = 'position:fixed;right:0;bottom:0;width:160px;height:60px;border:0';
document.body.appendChild(frame);
'frame added')js",
        kProbeWorld, &SelfTest::ignore_result);
    // One script per popup: each runs as its own user gesture, which opening a window needs.
    evaluate(m_view, "window.open('nimbradock://probe/popup.html?n=1', '_blank'); 'popup 1 asked'", kProbeWorld,
        &SelfTest::ignore_result);
    evaluate(m_view,
        "window.open('nimbradock://probe/popup.html?n=2', '_blank', 'left=30,top=40,width=420,height=300'); "
        "'popup 2 asked'",
        kProbeWorld, &SelfTest::ignore_result);
    evaluate(m_view,
        "window.open('nimbradock://app/index.html', '_blank', 'left=700,top=120,width=500,height=640'); 'popup 3 "
        "asked'",
        kProbeWorld, &SelfTest::ignore_result);
    later(kPollMs, &SelfTest::poll_reports);
}

void SelfTest::poll_reports()
{
    evaluate(m_view, "JSON.stringify(window.__selftestReports || [])", kProbeWorld, &SelfTest::reports_read);
}

void SelfTest::reports_read(const std::optional<std::string>& reports)
{
    Json list = Json::parse(reports.value_or("[]"), nullptr, false);
    constexpr std::size_t kExpected = 3; // the frame and two popups
    if (!list.is_array() || list.size() < kExpected) {
        later(kPollMs, &SelfTest::poll_reports);
        return;
    }
    for (const Json& report : list)
        say("probe report " + report.get<std::string>());
    poll_app_popup();
}

void SelfTest::poll_app_popup()
{
    if (!m_app_popup) {
        later(kPollMs, &SelfTest::poll_app_popup);
        return;
    }
    evaluate(m_app_popup, "document.body ? document.body.innerText : ''", kProbeWorld, &SelfTest::app_popup_text_read);
}

void SelfTest::app_popup_text_read(const std::optional<std::string>& text)
{
    // The dock's own page in a popup: once it has rendered (and so asked for its windows), its
    // bridge must still be locked, holding what the page sent.
    const std::string current = text.value_or("");
    const bool stable = !current.empty() && current == m_last_popup_text;
    m_last_popup_text = current;
    if (!stable) {
        later(kPollMs, &SelfTest::poll_app_popup);
        return;
    }
    evaluate(m_app_popup, "globalThis.__nimbradockBridge ? globalThis.__nimbradockBridge.state() : 'no bridge'",
        kBridgeWorld, &SelfTest::app_popup_bridge_read);
}

void SelfTest::app_popup_bridge_read(const std::optional<std::string>& state)
{
    Json parsed = Json::parse(state.value_or(""), nullptr, false);
    if (parsed.is_object())
        say(std::string("app-origin popup bridge: ") + (parsed.value("locked", false) ? "locked" : "unlocked")
            + ", holding " + std::to_string(parsed.value("held", 0)) + " messages");
    else
        say("app-origin popup bridge: " + state.value_or("(unreadable)"));
    ask_shell_facilities();
}

void SelfTest::ask_shell_facilities()
{
    const std::vector<std::pair<std::string_view, std::string_view>> asks = {
        { "shell:app_version", "{}" },
        { "shell:monitors", "{}" },
        { "shell:desktop_kind", "{}" },
        { "shell:open_url", R"js({"url": "javascript:alert(1)"})js" },
    };
    int id = kFirstShellId;
    for (const auto& [command, args] : asks) {
        m_pending_replies.insert(id);
        post_from_page(id++, command, args);
    }
}

void SelfTest::post_from_page(int id, std::string_view command, std::string_view args_json)
{
    // Exactly what the view does: through window.webkit.messageHandlers.nimbradock in the page's
    // main world.
    const std::string message = "JSON.stringify({ id: " + std::to_string(id) + ", cmd: '" + std::string(command)
        + "', args: " + std::string(args_json) + " })";
    evaluate(m_view, "window.webkit.messageHandlers.nimbradock.postMessage(" + message + "); 'posted'", nullptr,
        &SelfTest::ignore_result);
}

gboolean SelfTest::on_usr1(gpointer self) noexcept
{
    auto* test = static_cast<SelfTest*>(self);
    test->m_finish_requested = true;
    if (test->m_ready)
        test->finish_bridge();
    return G_SOURCE_CONTINUE;
}

void SelfTest::finish_bridge()
{
    say("closing the dock through close_manager");
    post_from_page(kCloseId, "close_manager", "{}");
}

void SelfTest::storage_read(const std::optional<std::string>& mark)
{
    say("storage mark before: " + mark.value_or("(unreadable)"));
    if (m_mode != SelfTestMode::Foreign || m_foreign_started)
        return;
    m_foreign_started = true;
    say("navigating the dock view to nimbradock://probe/top.html");
    webkit_web_view_load_uri(m_view, "nimbradock://probe/top.html");
}

void SelfTest::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept
{
    auto* test = static_cast<SelfTest*>(self);
    const gchar* uri = webkit_web_view_get_uri(view);
    if (event != WEBKIT_LOAD_FINISHED || !test->m_foreign_started || !uri
        || std::string_view(uri) != "nimbradock://probe/top.html")
        return;
    test->evaluate(test->m_view, "document.title", kProbeWorld, &SelfTest::foreign_title_read);
    test->post_from_foreign_page();
}

void SelfTest::foreign_title_read(const std::optional<std::string>& title)
{
    say("foreign page title: " + title.value_or("(unreadable)"));
}

void SelfTest::post_from_foreign_page()
{
    // The bridge's own world exists in every page of the dock view. A well-formed message with the
    // dock page's key, sent from there while the view shows another origin, must still be refused.
    say("posting get_windows id=7100 with the key from the bridge world of the foreign page");
    m_foreign_posted = true;
    const Json envelope = { { "key", m_key }, { "message", R"({"id": 7100, "cmd": "get_windows", "args": {}})" } };
    evaluate(m_view,
        "window.webkit.messageHandlers.nimbradock.postMessage(" + js_literal(Json(envelope.dump())) + "); 'posted'",
        kBridgeWorld, &SelfTest::ignore_result);
}

} // namespace nimbradock::shell::gtk
