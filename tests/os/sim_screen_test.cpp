// The simulated desktop's screen model: scenario keys, work areas under app-bar reservations,
// and region arithmetic, on which the dock placement tests rely.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

using nlohmann::json;

TEST(SimScenario, NamesTheEntryOfABadScreenKey)
{
    const std::pair<json, const char*> cases[] = {
        { { { "monitors", { { { "rect", { 0, 0, 10, 10 } }, { "dpi", 96 } } } } }, "monitors[0]: unknown key \"dpi\"" },
        { { { "monitors", json::array() } }, "monitors: must be a non-empty array" },
        { { { "taskbar", { { "edge", "middle" } } } },
            "taskbar.edge: must be \"top\", \"bottom\", \"left\" or \"right\"" },
        { { { "app_bars", { { { "hwnd", 5 }, { "edge", "top" } } } } },
            "app_bars[0]: needs \"hwnd\", \"edge\" and \"rect\"" },
        { { { "folder_view", { { "icons", { { { "name", "A" }, { "position", { 1 } } } } } } } },
            "folder_view.icons[0].position: must be [x, y]" },
        { { { "windows", { { { "hwnd", 1 }, { "region", { { 0, 0, 1 } } } } } } },
            "windows[0].region: must be [left, top, right, bottom]" },
        { { { "temp_directory", 5 } }, "temp_directory: must be a string or null" },
    };
    for (const auto& [scenario, error] : cases) {
        auto world = parse_scenario(scenario);
        ASSERT_FALSE(world) << scenario.dump();
        EXPECT_EQ(world.error(), error);
    }
}

TEST(SimScreen, TheWorkAreaFollowsTheTaskbarAndTheReservationsInForce)
{
    auto world
        = parse_scenario({ { "monitors",
                               { { { "rect", { 0, 0, 1920, 1080 } } },
                                   { { "rect", { 1920, 0, 3840, 1080 } }, { "work", { 1920, 0, 3840, 1000 } } } } },
            { "taskbar", { { "edge", "left" }, { "rect", { 0, 0, 48, 1080 } } } }, { "app_bar_delay_ms", 20 },
            { "app_bar_release_delay_ms", 50 },
            { "windows",
                { { { "hwnd", 7 }, { "rect", { 100, 100, 400, 400 } } },
                    { { "hwnd", 8 }, { "rect", { 3000, 10, 3100, 20 } } } } } });
    ASSERT_TRUE(world) << world.error();
    SimDesktop desktop(std::move(*world));
    const MonitorHandle first = desktop.monitor_from_window(7);
    const MonitorHandle second = desktop.monitor_from_window(8);
    ASSERT_NE(first, second);
    EXPECT_EQ(desktop.monitor_info(first)->work, (Rect { 48, 0, 1920, 1080 }));
    EXPECT_EQ(desktop.monitor_info(second)->work, (Rect { 1920, 0, 3840, 1000 }));
    EXPECT_EQ(desktop.primary_work_area(), (Rect { 48, 0, 1920, 1080 }));

    EXPECT_TRUE(desktop.app_bar_new(7));
    EXPECT_FALSE(desktop.app_bar_new(7)) << "registered once";
    desktop.app_bar_set_pos(7, AppBarEdge::Top, Rect { 0, 0, 1920, 165 });
    EXPECT_EQ(desktop.monitor_info(first)->work.top, 0) << "not yet applied";
    desktop.sim_clock().advance(std::chrono::milliseconds(20));
    EXPECT_EQ(desktop.monitor_info(first)->work, (Rect { 48, 165, 1920, 1080 }));

    desktop.app_bar_set_pos(7, AppBarEdge::Left, Rect { 48, 0, 248, 1080 });
    desktop.sim_clock().advance(std::chrono::milliseconds(20));
    EXPECT_EQ(desktop.monitor_info(first)->work, (Rect { 248, 165, 1920, 1080 })) << "the old strip lingers";
    desktop.sim_clock().advance(std::chrono::milliseconds(30));
    EXPECT_EQ(desktop.monitor_info(first)->work, (Rect { 248, 0, 1920, 1080 }));

    desktop.app_bar_remove(7);
    desktop.sim_clock().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(desktop.monitor_info(first)->work, (Rect { 48, 0, 1920, 1080 }));
    EXPECT_EQ(desktop.monitor_info(second)->work, (Rect { 1920, 0, 3840, 1000 })) << "the other monitor never changed";
}

TEST(SimScreen, RegionsAreDisjointRectangles)
{
    SimRegion region = unite_rect({}, Rect { 0, 0, 100, 50 });
    EXPECT_EQ(region_box(region).kind, RegionKind::Simple);
    region = subtract_rect(region, Rect { 99, 49, 100, 50 });
    EXPECT_EQ(region_box(region).kind, RegionKind::Complex);
    EXPECT_EQ(region_box(region).box, (Rect { 0, 0, 100, 50 }));
    EXPECT_FALSE(region_contains(region, 99, 49));
    EXPECT_TRUE(region_contains(region, 98, 49));
    region = unite_rect(region, Rect { 50, 40, 150, 120 });
    EXPECT_EQ(region_box(region).box, (Rect { 0, 0, 150, 120 }));
    EXPECT_TRUE(region_contains(region, 99, 49)) << "filled again by the union";
    std::int64_t area = 0;
    for (const Rect& part : region.parts)
        area += std::int64_t { part.width() } * part.height();
    EXPECT_EQ(area, 100 * 50 + 100 * 80 - 50 * 10) << "no part counted twice";
    EXPECT_EQ(region_box(subtract_rect(region, Rect { -10, -10, 200, 200 })).kind, RegionKind::Null);
}

} // namespace
} // namespace nimbradock::os::sim
