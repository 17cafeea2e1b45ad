// The simulated desktop tells its change listener of what its world goes through: a display
// change when the monitors (or the system DPI) change, a work-area change when a work area as it
// stands changes, and the changes it does not model when they are announced.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

using nlohmann::json;

SimDesktop two_monitors()
{
    auto world = parse_scenario(
        { { "monitors",
              { { { "rect", { 0, 0, 1920, 1080 } }, { "primary", true } }, { { "rect", { 1920, 0, 3840, 1080 } } } } },
            { "taskbar", { { "edge", "bottom" }, { "rect", { 0, 1040, 1920, 1080 } } } } });
    EXPECT_TRUE(world) << world.error();
    return SimDesktop(std::move(*world));
}

struct Heard {
    std::mutex mutex;
    std::vector<DesktopChange> changes;
    DesktopChangeListener listener()
    {
        return [this](DesktopChange change) {
            std::lock_guard lock(mutex);
            changes.push_back(change);
        };
    }
    std::vector<DesktopChange> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(changes, {});
    }
};

TEST(SimDesktopChanges, TellsWhatAChangeOfTheWorldChanged)
{
    struct Case {
        const char* change;
        std::function<void(SimWorld&)> mutate;
        std::vector<DesktopChange> expected;
    };
    const Case cases[] = {
        { "nothing of the screen", [](SimWorld& w) { w.foreground = 7; }, {} },
        { "a monitor goes", [](SimWorld& w) { w.monitors.pop_back(); },
            { DesktopChange::DisplayChanged, DesktopChange::WorkAreaChanged } },
        { "a monitor's resolution",
            [](SimWorld& w) {
                w.monitors.back().rect = { 1920, 0, 4480, 1440 };
            },
            { DesktopChange::DisplayChanged, DesktopChange::WorkAreaChanged } },
        { "the system DPI", [](SimWorld& w) { w.system_dpi = 144; }, { DesktopChange::DisplayChanged } },
        { "the taskbar hides", [](SimWorld& w) { w.taskbar->auto_hide = true; }, { DesktopChange::WorkAreaChanged } },
        { "a work area set",
            [](SimWorld& w) {
                w.monitors.back().work = Rect { 1920, 40, 3840, 1080 };
            },
            { DesktopChange::WorkAreaChanged } },
    };
    for (const Case& c : cases) {
        SimDesktop desktop = two_monitors();
        Heard heard;
        desktop.set_change_listener(heard.listener());
        desktop.mutate(c.mutate);
        EXPECT_EQ(heard.take(), c.expected) << c.change;
    }
}

TEST(SimDesktopChanges, AnnouncesWhatTheWorldDoesNotModelAndStopsWithAnEmptyListener)
{
    SimDesktop desktop = two_monitors();
    desktop.announce(DesktopChange::Resumed); // no listener yet: nobody hears it, nothing fails
    Heard heard;
    desktop.set_change_listener(heard.listener());
    desktop.announce(DesktopChange::TaskbarRestarted);
    desktop.announce(DesktopChange::Resumed);
    EXPECT_EQ(heard.take(), (std::vector { DesktopChange::TaskbarRestarted, DesktopChange::Resumed }));

    desktop.set_change_listener({});
    desktop.announce(DesktopChange::Resumed);
    desktop.mutate([](SimWorld& w) { w.monitors.pop_back(); });
    EXPECT_TRUE(heard.take().empty());
}

TEST(SimDesktopChanges, AListenerMayAskTheDesktopAndReplaceItself)
{
    SimDesktop desktop = two_monitors();
    std::vector<Rect> work_areas;
    Heard later;
    desktop.set_change_listener([&](DesktopChange) {
        // Called outside the desktop's lock: the listener reads the desktop and sets another.
        const auto primary = desktop.primary_work_area();
        work_areas.push_back(primary.value_or(Rect {}));
        desktop.set_change_listener(later.listener());
    });
    desktop.mutate([](SimWorld& w) { w.taskbar->auto_hide = true; });
    desktop.mutate([](SimWorld& w) { w.taskbar->auto_hide = false; });
    EXPECT_EQ(work_areas, (std::vector { Rect { 0, 0, 1920, 1080 } }));
    EXPECT_EQ(later.take(), (std::vector { DesktopChange::WorkAreaChanged }));
}

} // namespace
} // namespace nimbradock::os::sim
