// The "attacks" run of the probe: a wrong key while the dock shows its own page, a foreign page
// loaded into the dock view, and a popup that navigates its opener to a foreign page and bounces
// it between that page and the dock's own while events stream to the page (dock_probe.h).
#include "dock_probe.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr int kWrongKeyId = 7200;
constexpr int kRightKeyId = 7201;
constexpr auto kEventEvery = std::chrono::milliseconds(20);

} // namespace

void SelfTest::run_attacks()
{
    evaluate(m_view, "String(localStorage.getItem('" + std::string(kStorageKey) + "'))", kProbeWorld,
        &SelfTest::storage_read);
    wrong_key();
}

void SelfTest::wrong_key()
{
    // The dock shows its own page, so only the key check can refuse this one; the same message
    // with the right key, sent next, must pass.
    std::string wrong = m_key;
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    say("posting get_windows id=7200 with a wrong key while the dock shows its own page");
    post_with_key(kWrongKeyId, wrong);
    say("posting get_windows id=7201 with the right key");
    post_with_key(kRightKeyId, m_key);
    later(kPollMs * 3, &SelfTest::load_foreign_page);
}

void SelfTest::load_foreign_page()
{
    say("loading nimbradock://probe/top.html into the dock view");
    webkit_web_view_load_uri(m_view, "nimbradock://probe/top.html");
    later(kPollMs * 3, &SelfTest::foreign_load_refused);
}

void SelfTest::foreign_load_refused()
{
    report_view_address();
    open_attack_popup();
}

void SelfTest::report_view_address()
{
    const gchar* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
    say(std::string("the dock view shows ") + (uri ? uri : "(nothing)"));
}

void SelfTest::open_attack_popup()
{
    const std::string url = m_web.https_origin + "/attack.html?foreign=" + m_web.foreign_origin;
    say("opening the attack popup; events stream to the page meanwhile");
    start_event_stream();
    evaluate(
        m_view, "String(window.open(" + js_literal(Json(url)) + ", '_blank'))", kProbeWorld, &SelfTest::ignore_result);
    later(kPollMs, &SelfTest::poll_attack_popup);
}

void SelfTest::start_event_stream()
{
    // As the window watcher would, from a thread of its own, all through the bounces: whatever
    // document the dock view shows at any moment, only a committed page of ours may get them.
    m_event_stream = std::jthread([this](const std::stop_token& stop) {
        int n = 0;
        while (!stop.stop_requested()) {
            m_events.emit("selftest-bounce-event", Json({ { "n", n++ } }));
            std::this_thread::sleep_for(kEventEvery);
        }
    });
}

void SelfTest::stop_event_stream()
{
    m_event_stream = {};
}

void SelfTest::poll_attack_popup()
{
    if (!m_attack_popup) {
        later(kPollMs, &SelfTest::poll_attack_popup);
        return;
    }
    evaluate(m_attack_popup, "document.title", kProbeWorld, &SelfTest::attack_popup_title_read);
}

void SelfTest::attack_popup_title_read(const std::optional<std::string>& title)
{
    if (title.value_or("") != "attack done") {
        later(kPollMs, &SelfTest::poll_attack_popup);
        return;
    }
    stop_event_stream();
    say("the attack popup is done");
    report_view_address();
    // The page still works: it renders its windows again from a fresh get_windows.
    m_windows.clear();
    m_windows_answered = false;
    wait_for_page(&SelfTest::after_bounces);
    post_from_page(7202, "get_windows", "{}");
}

void SelfTest::after_bounces()
{
    report_view_address();
    say("done");
}

} // namespace nimbradock::shell::gtk
