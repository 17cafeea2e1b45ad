// The "bridge" run of the probe: the page, its bridge, frames and popups of other origins, the
// popup policy, shell facilities and an event from another thread (dock_probe.h).
#include <algorithm>
#include <thread>

#include "dock_probe.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr int kFirstShellId = 7300;
constexpr int kCloseId = 7399;

} // namespace

void SelfTest::run_probes()
{
    // The bar as WebKitGTK drew it: its element's classes and the handles of its cards in order.
    evaluate(m_view, R"js((() => {
  const bar = document.querySelector('.nimbraos-dock-bar');
  const cards = [...document.querySelectorAll('.topbar-cards-strip [data-card-hwnd]')];
  return JSON.stringify({ bar: bar ? bar.className : null, cards: cards.map((card) => card.getAttribute('data-card-hwnd')) });
})())js",
        kProbeWorld, &SelfTest::bar_read);
    evaluate(m_view,
        "(() => { const before = localStorage.getItem('" + std::string(kStorageKey) + "'); localStorage.setItem('"
            + std::string(kStorageKey) + "', 'kept'); return String(before); })()",
        kProbeWorld, &SelfTest::storage_read);
    // Reports of the popups arrive as window messages from their origin.
    evaluate(m_view,
        "window.__selftestReports = [];\naddEventListener('message', (event) => {\n  if (event.origin === "
            + js_literal(Json(m_web.https_origin))
            + R"js( && typeof event.data === 'string' && event.data.startsWith('report '))
    window.__selftestReports.push(event.data.slice(7));
});
const frame = document.createElement('iframe');
frame.src = 'nimbradock://probe/frame.html';
frame.style.cssText = 'position:fixed;right:0;bottom:0;width:160px;height:60px;border:0';
document.body.appendChild(frame);
'frame added')js",
        kProbeWorld, &SelfTest::ignore_result);
    ask_for_popups();
}

void SelfTest::bar_read(const std::optional<std::string>& facts)
{
    const Json bar = Json::parse(facts.value_or("{}"), nullptr, false);
    const Json classes = bar.is_object() ? bar.value("bar", Json()) : Json();
    say("bar element: " + (classes.is_string() ? classes.get<std::string>() : std::string("none")));
    const auto joined = [](const std::vector<std::string>& handles) {
        std::string line;
        for (const std::string& handle : handles)
            line += (line.empty() ? "" : " ") + handle;
        return line;
    };
    // The page shows the foreground window in the free area and every other one as a card; the
    // shown window has a card of its own too once it was opened from the strip, so it is left out
    // of both lists.
    const std::string shown = m_foreground ? std::to_string(*m_foreground) : std::string();
    std::vector<std::string> cards;
    if (bar.is_object() && bar.contains("cards") && bar["cards"].is_array()) {
        for (const Json& card : bar["cards"]) {
            const std::string handle = card.is_string() ? card.get<std::string>() : card.dump();
            if (handle != shown)
                cards.push_back(handle);
        }
    }
    say("bar cards less the shown window: " + joined(cards));
    std::vector<std::string> expected;
    for (const auto& window : m_windows) {
        if (window.first != m_foreground)
            expected.push_back(std::to_string(window.first));
    }
    say("get_windows less the shown window: " + joined(expected));
}

void SelfTest::ask_for_popups()
{
    const std::string popup = m_web.https_origin + "/popup.html?n=";
    struct Ask {
        std::string url;
        std::string features;
    };
    const std::vector<Ask> asks = {
        { popup + "1", "" },
        { popup + "2", "left=30,top=40,width=420,height=300" },
        { popup + "3", "left=5000,top=5000,width=6000,height=6000" },
        { "file:///etc/hostname", "" },
        { "data:text/html,<p>data popup</p>", "" },
        { "javascript:'javascript popup'", "" },
        { "nimbradock://app/index.html", "" },
        { m_web.foreign_origin + "/foreign.html", "" },
    };
    // One script per popup: each runs as its own user gesture, which opening a window needs.
    for (const Ask& ask : asks) {
        evaluate(m_view,
            js_literal(Json("window.open(" + ask.url + ") answered ")) + " + String(window.open("
                + js_literal(Json(ask.url)) + ", '_blank', " + js_literal(Json(ask.features)) + "))",
            kProbeWorld, &SelfTest::popup_answer_read);
    }
    later(kPollMs, &SelfTest::poll_reports);
}

void SelfTest::popup_answer_read(const std::optional<std::string>& answer)
{
    // A window object reads "[object Window]"; a denied request "null".
    say(answer.value_or("(unreadable window.open answer)"));
}

void SelfTest::poll_reports()
{
    evaluate(m_view, "JSON.stringify(window.__selftestReports || [])", kProbeWorld, &SelfTest::reports_read);
}

void SelfTest::reports_read(const std::optional<std::string>& reports)
{
    Json list = Json::parse(reports.value_or("[]"), nullptr, false);
    constexpr std::size_t kExpected = 3; // the three https popups
    if (!list.is_array() || list.size() < kExpected) {
        later(kPollMs, &SelfTest::poll_reports);
        return;
    }
    for (const Json& report : list)
        say("probe report " + report.get<std::string>());
    ask_shell_facilities();
}

void SelfTest::ask_shell_facilities()
{
    const std::vector<std::pair<std::string_view, std::string_view>> asks = {
        { "shell:app_version", "{}" },
        { "shell:monitors", "{}" },
        { "shell:desktop_kind", "{}" },
        { "shell:open_url", R"js({"url": "javascript:alert(1)"})js" },
        // The application shell's facilities: autostart written (removed again at the end), no
        // tray where no notification area runs, a shortcut for the test to press.
        { "set_autostart", R"js({"enabled": true})js" },
        { "get_autostart", "{}" },
        { "set_tray_mode", R"js({"enabled": true, "toggleLabel": "Dock", "quitLabel": "Quit"})js" },
        { "set_shortcut", R"js({"action": "lock-view", "shortcut": "Ctrl+Alt+KeyK"})js" },
    };
    int id = kFirstShellId;
    for (const auto& [command, args] : asks) {
        m_pending_replies.insert(id);
        post_from_page(id++, command, args);
    }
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
    // Keeps watching until the end: the GUI test presses a shortcut once the probe is ready.
    Json list = Json::parse(events.value_or("[]"), nullptr, false);
    if (list.is_array()) {
        for (std::size_t i = m_events_seen; i < list.size(); ++i)
            say("page received event " + list[i].dump(-1, ' ', true));
        m_events_seen = std::max(m_events_seen, list.size());
    }
    if (m_events_seen > 0 && !m_ready) {
        m_ready = true;
        say("ready (SIGUSR1 finishes)");
        if (m_finish_requested)
            finish_bridge();
    }
    later(kPollMs, &SelfTest::poll_events);
}

void SelfTest::finish_bridge()
{
    post_from_page(kCloseId - 1, "set_autostart", R"js({"enabled": false})js");
    say("closing the dock through close_manager");
    post_from_page(kCloseId, "close_manager", "{}");
}

} // namespace nimbradock::shell::gtk
