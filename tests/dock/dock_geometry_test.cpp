#include <limits>

#include <gtest/gtest.h>

#include "../window_model/sim_fixture.h"
#include "dock/dock_geometry.h"
#include "placement_fixture.h"

namespace nimbradock {
namespace {

using nlohmann::json;
using testing::dock_scenario;
using testing::kDock;

struct ThicknessCase {
    const char* rule;
    std::uint32_t window_dpi;
    std::uint32_t system_dpi;
    DockPosition position;
    std::optional<std::int32_t> override_thickness;
    std::int32_t expected;
};

void PrintTo(const ThicknessCase& c, std::ostream* out)
{
    *out << c.rule;
}

class StripThickness : public ::testing::TestWithParam<ThicknessCase> { };

TEST_P(StripThickness, FollowsTheWindowsScale)
{
    const ThicknessCase& c = GetParam();
    auto desktop
        = testing::make_sim_desktop(dock_scenario({ { "system_dpi", c.system_dpi } }, { { "dpi", c.window_dpi } }));
    DockState dock;
    EXPECT_EQ(dock_thickness(desktop, dock, kDock, c.position, c.override_thickness), c.expected);
}

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

const ThicknessCase kThicknessCases[] = {
    { "the default top dock at 100 % is 165 pixels", 96, 96, DockPosition::Top, std::nullopt, 165 },
    { "a bar height of 50 still gives 96 pixels", 96, 96, DockPosition::Top, 50, 96 },
    { "97 logical pixels stay 97", 96, 96, DockPosition::Top, 97, 97 },
    { "a negative thickness gives the least strip", 96, 96, DockPosition::Bottom, -20, 96 },
    { "side docks use the bar width", 96, 96, DockPosition::Left, std::nullopt, 200 },
    { "an override wins over the stored width", 96, 96, DockPosition::Right, 1000, 1000 },
    { "125 % rounds to the nearest pixel", 120, 96, DockPosition::Top, std::nullopt, 206 },
    { "a half pixel rounds away from zero", 144, 96, DockPosition::Top, std::nullopt, 248 },
    { "175 %", 168, 96, DockPosition::Top, std::nullopt, 289 },
    { "a window without DPI uses the system's", 0, 144, DockPosition::Top, std::nullopt, 248 },
    { "no DPI at all counts as 100 %", 0, 0, DockPosition::Top, std::nullopt, 165 },
    { "a huge override is held in range", 192, 96, DockPosition::Top, kLargest, kLargest },
};

INSTANTIATE_TEST_SUITE_P(Cases, StripThickness, ::testing::ValuesIn(kThicknessCases));

TEST(StripThickness, AGoneWindowUsesTheSystemDpi)
{
    auto desktop = testing::make_sim_desktop(dock_scenario({ { "system_dpi", 192 } }));
    DockState dock;
    EXPECT_EQ(dock_thickness(desktop, dock, 12345, DockPosition::Top, std::nullopt), 330);
}

struct EdgeCase {
    const char* rule;
    json taskbar;
    DockPosition position;
    std::int32_t expected;
};

void PrintTo(const EdgeCase& c, std::ostream* out)
{
    *out << c.rule;
}

class EdgeCoordinate : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(EdgeCoordinate, StartsInsideATaskbarThatStays)
{
    const EdgeCase& c = GetParam();
    auto desktop = testing::make_sim_desktop(dock_scenario({ { "taskbar", c.taskbar } }));
    EXPECT_EQ(edge_coordinate(desktop, os::Rect { 0, 0, 1920, 1080 }, c.position), c.expected);
}

const json kBottomBar = { { "edge", "bottom" }, { "rect", { 0, 1040, 1920, 1080 } } };

const EdgeCase kEdgeCases[] = {
    { "a bottom taskbar on the same edge", kBottomBar, DockPosition::Bottom, 1040 },
    { "an auto-hiding taskbar leaves the monitor edge",
        { { "edge", "bottom" }, { "rect", { 0, 1040, 1920, 1080 } }, { "auto_hide", true } }, DockPosition::Bottom,
        1080 },
    { "a taskbar on another edge does not count", kBottomBar, DockPosition::Top, 0 },
    { "top", { { "edge", "top" }, { "rect", { 0, 0, 1920, 48 } } }, DockPosition::Top, 48 },
    { "left", { { "edge", "left" }, { "rect", { 0, 0, 60, 1080 } } }, DockPosition::Left, 60 },
    { "right", { { "edge", "right" }, { "rect", { 1860, 0, 1920, 1080 } } }, DockPosition::Right, 1860 },
    { "a taskbar on the next monitor does not count", { { "edge", "bottom" }, { "rect", { 1920, 1040, 3840, 1080 } } },
        DockPosition::Bottom, 1080 },
    { "the taskbar cannot be asked",
        { { "edge", "bottom" }, { "rect", { 0, 1040, 1920, 1080 } }, { "position_fails", true } }, DockPosition::Bottom,
        1080 },
    { "no taskbar", nullptr, DockPosition::Right, 1920 },
};

INSTANTIATE_TEST_SUITE_P(Cases, EdgeCoordinate, ::testing::ValuesIn(kEdgeCases));

TEST(DockArea, FallsBackToThePrimaryWorkArea)
{
    auto desktop = testing::make_sim_desktop(
        dock_scenario({ { "monitors",
                          { { { "rect", { 0, 0, 1920, 1080 } } },
                              { { "rect", { 1920, 0, 3840, 1080 } }, { "info_fails", true } } } } },
            { { "rect", { 2000, 0, 3000, 200 } } }));
    DockState dock;
    EXPECT_EQ(dock_area(desktop, desktop, dock, 999), (os::Rect { 0, 0, 1920, 1040 })) << "no such window";
    EXPECT_EQ(dock_area(desktop, desktop, dock, kDock), (os::Rect { 0, 0, 1920, 1040 }))
        << "its monitor cannot be read";
    desktop.mutate([](os::sim::SimWorld& world) { world.work_area_query_fails = true; });
    EXPECT_EQ(dock_area(desktop, desktop, dock, 999), os::Rect {}) << "nothing to go by";
}

TEST(DockArea, CoversTheReservedStripOfItsOwnMonitorOnly)
{
    auto desktop = testing::make_sim_desktop(dock_scenario({ { "monitors",
        { { { "rect", { 0, 0, 1920, 1080 } }, { "work", { 0, 165, 1920, 1040 } } },
            { { "rect", { 1920, 0, 3840, 1080 } } } } } }));
    DockState dock;
    const os::MonitorHandle own = desktop.monitor_from_window(kDock);
    dock.app_bar.set(AppBarRecord { kDock, own, os::Rect { 0, 0, 1920, 165 }, 165, DockPosition::Top });
    EXPECT_EQ(dock_area(desktop, desktop, dock, kDock), (os::Rect { 0, 0, 1920, 1040 }));
    dock.app_bar.set(AppBarRecord { kDock, own + 1, os::Rect { 1920, 0, 3840, 165 }, 165, DockPosition::Top });
    EXPECT_EQ(dock_area(desktop, desktop, dock, kDock), (os::Rect { 0, 165, 1920, 1040 }))
        << "a record for another monitor";
}

TEST(DockArea, WithoutReservationExtendsTheDocksEdgeWhenTheDockIsOnThatMonitor)
{
    // A top taskbar that hides itself still leaves a sliver in the work area on some systems.
    auto desktop = testing::make_sim_desktop(
        dock_scenario({ { "taskbar", { { "edge", "top" }, { "rect", { 0, 0, 1920, 2 } }, { "auto_hide", true } } },
            { "monitors", { { { "rect", { 0, 0, 1920, 1080 } }, { "work", { 0, 2, 1920, 1080 } } } } } }));
    DockState dock;
    EXPECT_EQ(dock_area(desktop, desktop, dock, kDock), (os::Rect { 0, 2, 1920, 1080 })) << "no dock window known yet";
    dock.update([](DockPlacement& p) { p.window = kDock; });
    EXPECT_EQ(dock_area(desktop, desktop, dock, kDock), (os::Rect { 0, 0, 1920, 1080 }));
    dock.update([](DockPlacement& p) { p.position = DockPosition::Left; });
    EXPECT_EQ(dock_area(desktop, desktop, dock, kDock), (os::Rect { 0, 2, 1920, 1080 }))
        << "the left edge is the monitor's already";
}

TEST(DockWindowSize, IsNeverSmallerThan400By200)
{
    EXPECT_EQ(dock_window_rect(os::Rect { 10, 20, 310, 170 }), (os::Rect { 10, 20, 410, 220 }));
    EXPECT_EQ(dock_window_rect(os::Rect { 0, 0, 1920, 1040 }), (os::Rect { 0, 0, 1920, 1040 }));
}

TEST(StripRect, LiesAlongTheEdgeAndNeverOutsideTheWindow)
{
    const DockWindowSize size { 1920, 1040 };
    EXPECT_EQ(strip_rect(DockPosition::Top, 165, size), (os::Rect { 0, 0, 1920, 165 }));
    EXPECT_EQ(strip_rect(DockPosition::Bottom, 165, size), (os::Rect { 0, 875, 1920, 1040 }));
    EXPECT_EQ(strip_rect(DockPosition::Left, 200, size), (os::Rect { 0, 0, 200, 1040 }));
    EXPECT_EQ(strip_rect(DockPosition::Right, 200, size), (os::Rect { 1720, 0, 1920, 1040 }));
    EXPECT_EQ(strip_rect(DockPosition::Bottom, 5000, size), (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_EQ(strip_rect(DockPosition::Right, 5000, size), (os::Rect { 0, 0, 1920, 1040 }));
}

} // namespace
} // namespace nimbradock
