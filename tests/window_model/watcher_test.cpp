#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "window_model/capture.h"
#include "window_model/watcher.h"

namespace nimbradock::wm {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::make_sim_desktop;

struct Event {
    std::string name;
    nlohmann::ordered_json payload;
    os::Duration at; // virtual time of the poll that sent it
};

json scenario(json windows)
{
    return { { "processes", { { { "pid", 10 }, { "path", "C:\\Apps\\app.exe" } } } },
        { "windows", std::move(windows) } };
}

json window(os::WindowHandle handle, json overrides = json::object())
{
    json entry = { { "hwnd", handle }, { "title", "Window " + std::to_string(handle) }, { "pid", 10 } };
    if (overrides.is_object())
        entry.update(overrides);
    return entry;
}

// Drives the watcher poll by poll on virtual time.
class WatcherTest : public ::testing::Test {
protected:
    void start(json windows)
    {
        auto world = os::sim::parse_scenario(scenario(std::move(windows)));
        ASSERT_TRUE(world) << world.error();
        m_desktop.emplace(std::move(*world));
        m_discovery.emplace(*m_desktop, *m_desktop);
        m_watcher.emplace(*m_discovery, m_pictures, m_desktop->clock(),
            [this](std::string_view name, const nlohmann::ordered_json& payload) {
                events.push_back({ std::string(name), payload, m_desktop->clock().now().time_since_epoch() });
            });
        m_watcher->start();
    }

    // One poll after the watcher's sleep.
    void poll(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            m_desktop->sim_clock().advance(WindowWatcher::kPollInterval);
            m_watcher->poll_once();
        }
    }

    // Opens a window in front of the others.
    void open(json entry)
    {
        auto world = os::sim::parse_scenario(scenario(json::array({ std::move(entry) })));
        ASSERT_TRUE(world) << world.error();
        m_desktop->mutate([&](os::sim::SimWorld& w) { w.windows.insert(w.windows.begin(), world->windows.front()); });
    }

    void close(os::WindowHandle handle)
    {
        m_desktop->mutate(
            [&](os::sim::SimWorld& w) { std::erase_if(w.windows, [&](auto& x) { return x.handle == handle; }); });
    }

    void change(os::WindowHandle handle, const std::function<void(os::sim::SimWindow&)>& edit)
    {
        m_desktop->mutate([&](os::sim::SimWorld& w) { edit(*w.find(handle)); });
    }

    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> found;
        std::ranges::copy_if(events, std::back_inserter(found), [&](const Event& e) { return e.name == name; });
        return found;
    }

    static std::vector<os::WindowHandle> handles_of(const nlohmann::ordered_json& items)
    {
        std::vector<os::WindowHandle> handles;
        for (const auto& item : items)
            handles.push_back(item["hwnd"].get<os::WindowHandle>());
        return handles;
    }

    static std::vector<os::WindowHandle> live(const Event& event)
    {
        auto handles = event.payload["live_hwnds"].get<std::vector<os::WindowHandle>>();
        std::ranges::sort(handles);
        return handles;
    }

    std::vector<Event> events;
    std::optional<os::sim::SimDesktop> m_desktop;
    std::optional<Discovery> m_discovery;
    NoWindowPictures m_pictures;
    std::optional<WindowWatcher> m_watcher;
};

TEST_F(WatcherTest, WindowsPresentAtTheStartAreKnownButNotAnnounced)
{
    start({ window(1), window(2) });
    poll(5);
    EXPECT_TRUE(events.empty()) << "nothing is sent on quiet polls";
    EXPECT_EQ(m_watcher->known(), (std::set<os::WindowHandle> { 1, 2 }));
}

TEST_F(WatcherTest, AWindowSeenOnOnePollOnlyIsNeverAnnounced)
{
    start({ window(1) });
    open(window(5));
    poll();
    close(5);
    poll(6);
    EXPECT_TRUE(events.empty());
}

TEST_F(WatcherTest, AWindowThatStaysIsAnnouncedOnceAndRefreshedOnce)
{
    start({ window(1) });
    open(window(5));
    poll(8);
    const auto changed = named("os-windows-changed");
    const auto refreshed = named("os-windows-refreshed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].at, 900ms) << "announced on the second poll that sees it";
    EXPECT_EQ(handles_of(changed[0].payload["added_items"]), std::vector<os::WindowHandle> { 5 });
    EXPECT_EQ(live(changed[0]), (std::vector<os::WindowHandle> { 1, 5 }));
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(handles_of(refreshed[0].payload["items"]), std::vector<os::WindowHandle> { 5 });
    const auto delay = refreshed[0].at - changed[0].at;
    EXPECT_GE(delay, 1400ms);
    EXPECT_LE(delay, 1850ms);
}

// The polls come every 450 ms; a poll that comes late or early (a loaded machine, a clock
// adjusted) decides by the time since the window was first seen: announced from 400 ms on.
struct AnnounceRow {
    std::chrono::milliseconds second_poll_after;
    bool announced;
};

void PrintTo(const AnnounceRow& row, std::ostream* out)
{
    *out << "second poll " << row.second_poll_after.count() << " ms after the first sighting";
}

class WatcherAnnounceTime : public WatcherTest, public ::testing::WithParamInterface<AnnounceRow> { };

TEST_P(WatcherAnnounceTime, AnnouncesAWindowOnceSeenForTheAnnounceTime)
{
    start({});
    open(window(5));
    poll(); // first seen
    m_desktop->sim_clock().advance(GetParam().second_poll_after);
    m_watcher->poll_once();
    EXPECT_EQ(named("os-windows-changed").size(), GetParam().announced ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, WatcherAnnounceTime,
    ::testing::Values(AnnounceRow { 399ms, false }, AnnounceRow { 400ms, true }, AnnounceRow { 401ms, true }));

TEST_F(WatcherTest, PayloadKeysComeInOrder)
{
    start({});
    open(window(5));
    poll(6);
    ASSERT_EQ(events.size(), 2u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : events[0].payload.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "live_hwnds", "added_items" }));
    EXPECT_EQ(events[1].payload.begin().key(), "items");
    EXPECT_EQ(events[1].payload.size(), 1u);
    EXPECT_EQ(events[0].payload["added_items"][0].begin().key(), "hwnd") << "records are WindowInfo";
}

TEST_F(WatcherTest, SeveralNewWindowsComeInOneEventFrontFirst)
{
    start({ window(1) });
    open(window(7));
    open(window(6)); // now in front of 7
    poll(2);
    const auto changed = named("os-windows-changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(handles_of(changed[0].payload["added_items"]), (std::vector<os::WindowHandle> { 6, 7 }));
}

TEST_F(WatcherTest, AClosedWindowIsReportedGoneOnTheNextPoll)
{
    start({ window(1), window(2) });
    close(2);
    poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "os-windows-changed");
    EXPECT_TRUE(events[0].payload["added_items"].empty());
    EXPECT_EQ(live(events[0]), std::vector<os::WindowHandle> { 1 });
}

TEST_F(WatcherTest, AWindowClosedBeforeItsRefreshIsNotRefreshed)
{
    start({});
    open(window(5));
    poll(3); // announced at 900 ms
    close(5);
    poll(6);
    EXPECT_EQ(named("os-windows-changed").size(), 2u);
    EXPECT_TRUE(named("os-windows-refreshed").empty());
}

TEST_F(WatcherTest, AMinimisedWindowStays)
{
    start({ window(1) });
    change(1, [](os::sim::SimWindow& w) { w.iconic = true; });
    poll(6);
    EXPECT_TRUE(events.empty());
}

TEST_F(WatcherTest, AWindowThatLeavesTheListIsGoneAfterTheGracePeriod)
{
    start({ window(1), window(2) });
    change(2, [](os::sim::SimWindow& w) { w.cloaked = 1; }); // moved to another virtual desktop
    poll(2);
    EXPECT_TRUE(events.empty()) << "still within the grace period";
    poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at, 1350ms) << "first missed at 450 ms, gone on the first poll 900 ms later";
    EXPECT_EQ(live(events[0]), std::vector<os::WindowHandle> { 1 });
}

TEST_F(WatcherTest, AWindowThatComesBackWithinTheGracePeriodIsNotReported)
{
    start({ window(1), window(2) });
    change(2, [](os::sim::SimWindow& w) { w.visible = false; });
    poll();
    change(2, [](os::sim::SimWindow& w) { w.visible = true; });
    poll();
    change(2, [](os::sim::SimWindow& w) { w.visible = false; });
    poll(2);
    EXPECT_TRUE(events.empty()) << "the grace period starts again after a return";
}

TEST_F(WatcherTest, AWindowThatFlickersOffAndOnIsCountedFromItsReturn)
{
    start({});
    open(window(5));
    poll();
    change(5, [](os::sim::SimWindow& w) { w.visible = false; });
    poll();
    change(5, [](os::sim::SimWindow& w) { w.visible = true; });
    poll();
    EXPECT_TRUE(events.empty()) << "seen on one poll since it came back";
    poll();
    EXPECT_EQ(named("os-windows-changed").size(), 1u);
}

TEST_F(WatcherTest, AClockThatStepsBackCountsAsNoTimeElapsed)
{
    start({});
    open(window(5));
    poll();
    // A later reading earlier than the first sighting: not yet 400 ms.
    m_desktop->sim_clock().advance(-300ms);
    m_watcher->poll_once();
    EXPECT_TRUE(events.empty());
}

TEST(WatcherRecords, CarryIconsAndThumbnails)
{
    auto desktop = make_sim_desktop({ { "processes", { { { "pid", 10 }, { "path", "C:\\Apps\\app.exe" } } } },
        { "icons", { { { "handle", 500 }, { "size", { 32, 32 } } } } },
        { "timeline", { { { "at_ms", 100 }, { "open", window(5, { { "icon_big", 500 } }) } } } } });
    Discovery discovery(desktop, desktop);
    RecentlyPlaced placed;
    std::atomic<std::int32_t> height { 165 };
    std::atomic<std::int32_t> width { 200 };
    Capture capture(desktop, discovery, placed, [&] { return BarThickness { height.load(), width.load() }; });
    std::vector<nlohmann::ordered_json> changed;
    WindowWatcher watcher(
        discovery, capture, desktop.clock(), [&](std::string_view name, const nlohmann::ordered_json& payload) {
            if (name == kWindowsChangedEvent)
                changed.push_back(payload);
        });
    int polls = 0;
    watcher.run([&] { return polls++ < 3; });
    ASSERT_EQ(changed.size(), 1u);
    const auto& record = changed[0]["added_items"][0];
    EXPECT_TRUE(record["icon_base64"].get<std::string>().starts_with("data:image/png;base64,"));
    EXPECT_TRUE(record["thumbnail_base64"].get<std::string>().starts_with("data:image/jpeg;base64,"));
}

} // namespace
} // namespace nimbradock::wm
