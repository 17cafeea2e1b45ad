// The dock placement commands on a simulated 1920 x 1080 monitor whose taskbar takes the bottom
// 40 pixels: the work area is (0, 0, 1920, 1040).

#include <gtest/gtest.h>

#include "dock/dock_startup.h"
#include "placement_fixture.h"

namespace nimbradock {
namespace {

using nlohmann::json;
using testing::dock_scenario;
using testing::kDock;
using testing::PlacementTest;

constexpr os::WindowHandle kFullscreen = 200;
constexpr os::WindowHandle kOther = 300;

bool topmost(const os::sim::SimWindow& window)
{
    return (window.ex_style & os::ex_style::kTopmost) != 0;
}

// The window right below `target` in the Z order; 0 when there is none.
os::WindowHandle window_below(const std::vector<os::WindowHandle>& order, os::WindowHandle target)
{
    const auto at = std::ranges::find(order, target);
    return at == order.end() || at + 1 == order.end() ? os::kNoWindow : *(at + 1);
}

bool clickable(const os::sim::SimWindow& window, std::int32_t x, std::int32_t y)
{
    return window.region && os::sim::region_contains(*window.region, x, y);
}

// Two windows of another program below the dock: a fullscreen one and another.
json with_other_windows(json top = json::object())
{
    json scenario = { { "processes",
                          { { { "pid", 10 }, { "path", "C:\\Player\\player.exe" } },
                              { { "pid", 11 }, { "path", "C:\\Admin\\tool.exe" }, { "elevated", true } } } },
        { "windows",
            { { { "hwnd", kFullscreen }, { "title", "Film" }, { "pid", 10 }, { "rect", { 0, 0, 1920, 1080 } } },
                { { "hwnd", kOther }, { "title", "Notes" }, { "pid", 10 } } } } };
    if (top.is_object())
        scenario.update(top);
    return dock_scenario(scenario);
}

struct StripCase {
    const char* position;
    os::Rect strip;
};

class DockStrip : public PlacementTest, public ::testing::WithParamInterface<StripCase> { };

TEST_P(DockStrip, CoversTheWorkAreaAndShowsOnlyTheStrip)
{
    const StripCase& c = GetParam();
    load(dock_scenario());
    EXPECT_EQ(call("set_dock_position", json { { "position", c.position } }.dump().c_str()), true);

    const auto dock = window();
    EXPECT_EQ(dock.rect, (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_TRUE(topmost(dock));
    EXPECT_EQ(z_order().front(), kDock);
    const os::RegionBox box = region_box();
    EXPECT_EQ(box.kind, os::RegionKind::Complex);
    EXPECT_EQ(box.box, c.strip);
    EXPECT_TRUE(clickable(dock, c.strip.left, c.strip.top));
    EXPECT_TRUE(clickable(dock, c.strip.right - 2, c.strip.bottom - 1));
    EXPECT_FALSE(clickable(dock, c.strip.right - 1, c.strip.bottom - 1)) << "the one-pixel notch";
    EXPECT_EQ(dock.style & (os::style::kSysMenu | os::style::kMaximizeBox), 0u) << "no frame around the region";
    const auto notices = desktop->snapshot().win_events;
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].event, os::win_event::kObjectLocationChange);
    EXPECT_EQ(notices[1].event, os::win_event::kObjectStateChange);
    EXPECT_EQ(desktop->snapshot().live_regions, 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, DockStrip,
    ::testing::Values(StripCase { "top", { 0, 0, 1920, 165 } }, StripCase { "bottom", { 0, 875, 1920, 1040 } },
        StripCase { "left", { 0, 0, 200, 1040 } }, StripCase { "right", { 1720, 0, 1920, 1040 } }),
    [](const auto& param_info) { return std::string(param_info.param.position); });

TEST_F(PlacementTest, BarSizeIsUsedOnceAndNotStored)
{
    load(dock_scenario());
    call("set_dock_position", R"({"position":"top","barSize":300})");
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 300 }));
    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 165 }));
}

TEST_F(PlacementTest, ASmallWorkAreaStillGetsA400By200Window)
{
    load(dock_scenario({ { "monitors", { { { "rect", { 0, 0, 300, 150 } } } } }, { "taskbar", nullptr } },
        { { "rect", { 0, 0, 100, 100 } } }));
    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(window().rect, (os::Rect { 0, 0, 400, 200 }));
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 400, 165 }));
}

TEST_F(PlacementTest, SetDockSizesHoldsTheSizesInRangeAndMovesNothing)
{
    load(dock_scenario());
    EXPECT_EQ(call("set_dock_sizes", R"({"height":10,"width":5000})"), nullptr);
    EXPECT_EQ(placement().bar_height, 102);
    EXPECT_EQ(placement().bar_width, 420);
    EXPECT_EQ(window().rect, (os::Rect { 0, 0, 1280, 165 }));
    call("set_dock_sizes", R"({"height":250,"width":300})");
    EXPECT_EQ(placement().bar_height, 250);
    EXPECT_EQ(placement().bar_width, 300);
    call("set_dock_position", R"({"position":"left"})");
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 300, 1040 }));
}

TEST_F(PlacementTest, ExpandingShowsTheWholeAreaAndCollapsingTheStrip)
{
    load(dock_scenario());
    EXPECT_EQ(call("set_dock_expanded", R"({"expanded":true,"position":"bottom"})"), true);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_EQ(region_box().kind, os::RegionKind::Complex);
    EXPECT_TRUE(topmost(window()));
    EXPECT_EQ(placement().position, DockPosition::Bottom);

    EXPECT_EQ(call("set_dock_expanded", R"({"expanded":false})"), true);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 875, 1920, 1040 })) << "the stored position is used";
}

TEST_F(PlacementTest, SetDockPositionWhileExpandedOnlyStoresThePosition)
{
    load(dock_scenario());
    call("set_dock_expanded", R"({"expanded":true})");
    const auto before = window();
    EXPECT_EQ(call("set_dock_position", R"({"position":"right","barSize":300})"), true);
    const auto after = window();
    EXPECT_EQ(after.rect, before.rect);
    EXPECT_EQ(after.region, before.region);
    EXPECT_EQ(after.region_sets, before.region_sets);
    EXPECT_EQ(placement().position, DockPosition::Right);
}

TEST_F(PlacementTest, EveryPlacementCommandAnswersFalseWithoutADockWindow)
{
    load(dock_scenario());
    set_dock_window(999);
    const std::pair<const char*, const char*> calls[] = {
        { "set_dock_position", R"({"position":"top"})" },
        { "set_dock_expanded", R"({"expanded":true})" },
        { "set_dock_fullscreen_overlay", R"({"fullscreen":false})" },
        { "set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})" },
        { "set_dock_covered_by_fullscreen", R"({"covered":false})" },
        { "dock_manager_to_top", "{}" },
    };
    for (const auto& [command, args] : calls)
        EXPECT_EQ(call(command, args), false) << command << " " << args;
    EXPECT_EQ(call("set_dock_toast_rect", R"({"rect":[0,0,10,10]})"), nullptr);
    EXPECT_EQ(window().region_sets, 0);
}

TEST_F(PlacementTest, CoveringWithoutTargetSendsTheDockToTheBottom)
{
    load(with_other_windows());
    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":0})"), true);
    EXPECT_EQ(z_order().back(), kDock);
    EXPECT_FALSE(topmost(window()));
    EXPECT_EQ(call("set_dock_covered_by_fullscreen", R"({"covered":true})"), true) << "a missing target reads as 0";
    EXPECT_EQ(z_order().back(), kDock);
}

TEST_F(PlacementTest, CoveringPutsTheDockDirectlyBelowItsTargetAndHandsItTheForeground)
{
    load(with_other_windows({ { "foreground", kDock } }));
    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})"), true);
    EXPECT_EQ(window_below(z_order(), kFullscreen), kDock);
    EXPECT_FALSE(topmost(window()));
    EXPECT_EQ(desktop->foreground_window(), kFullscreen);
    EXPECT_TRUE(placement().covered);
    EXPECT_EQ(placement().fullscreen_target, kFullscreen);

    // A placement while covered keeps the dock below its target.
    call("set_dock_position", R"({"position":"bottom"})");
    EXPECT_FALSE(topmost(window()));
    EXPECT_EQ(window_below(z_order(), kFullscreen), kDock);

    EXPECT_EQ(call("set_dock_covered_by_fullscreen", R"({"covered":false})"), true);
    EXPECT_TRUE(topmost(window()));
    EXPECT_EQ(z_order().front(), kDock);
    EXPECT_FALSE(placement().covered);
    EXPECT_EQ(placement().fullscreen_target, os::kNoWindow);
}

TEST_F(PlacementTest, CoveringAnElevatedWindowDoesNotHandItTheForeground)
{
    load(with_other_windows({ { "foreground", kDock } }));
    desktop->mutate([](os::sim::SimWorld& world) { world.find(kFullscreen)->process_id = 11; });
    call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})");
    EXPECT_EQ(desktop->foreground_window(), kDock);
    EXPECT_EQ(window_below(z_order(), kFullscreen), kDock);
}

TEST_F(PlacementTest, BelowATopmostTargetTheDockStaysOutOfTheTopmostBand)
{
    load(with_other_windows());
    desktop->mutate([](os::sim::SimWorld& world) { world.find(kFullscreen)->ex_style |= os::ex_style::kTopmost; });
    call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})");
    EXPECT_EQ(window_below(z_order(), kFullscreen), kDock) << "the last of the band: right behind it is fine";
    EXPECT_FALSE(topmost(window()));

    // With another topmost window behind the target, following it would make the dock topmost.
    desktop->mutate([](os::sim::SimWorld& world) {
        world.find(kOther)->ex_style |= os::ex_style::kTopmost;
        std::ranges::stable_partition(
            world.windows, [](const os::sim::SimWindow& w) { return (w.ex_style & os::ex_style::kTopmost) != 0; });
    });
    call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})");
    EXPECT_EQ(z_order().back(), kDock);
    EXPECT_FALSE(topmost(window()));
}

TEST_F(PlacementTest, TheFullscreenOverlayEndsTheCoveredPlacement)
{
    load(with_other_windows());
    call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})");
    EXPECT_EQ(call("set_dock_fullscreen_overlay", R"({"fullscreen":true})"), true);
    EXPECT_FALSE(placement().covered);
    EXPECT_EQ(placement().fullscreen_target, os::kNoWindow);
    EXPECT_TRUE(topmost(window()));
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_EQ(call("set_dock_fullscreen_overlay", R"({"fullscreen":false})"), true);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 165 }));
}

TEST_F(PlacementTest, DockManagerToTopReturnsToTheBarFromAnyPlacement)
{
    load(with_other_windows());
    call("set_dock_expanded", R"({"expanded":true})");
    call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})");
    EXPECT_EQ(call("dock_manager_to_top", R"({"barHeight":120,"position":"top"})"), true);
    EXPECT_FALSE(placement().expanded);
    EXPECT_FALSE(placement().covered);
    EXPECT_TRUE(topmost(window()));
    EXPECT_EQ(z_order().front(), kDock);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 120 }));
}

TEST_F(PlacementTest, TheNoticeRectangleIsClickableToo)
{
    load(dock_scenario());
    call("set_dock_toast_rect", R"({"rect":[100,400,500,480]})");
    EXPECT_EQ(window().region_sets, 0) << "no base region yet";

    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 480 }));
    EXPECT_TRUE(clickable(window(), 150, 450));
    EXPECT_FALSE(clickable(window(), 50, 450));

    struct Case {
        const char* args;
        bool notice_kept;
    };
    const Case cases[] = {
        { R"({"rect":[100,400,100,480]})", false }, // left equal to right
        { R"({"rect":[100,480,500,400]})", false }, // upside down
        { R"({"rect":[600,300,700,350]})", true },
        { R"({"rect":null})", false },
        { R"({})", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("set_dock_toast_rect", c.args), nullptr);
        EXPECT_EQ(app->dock.state.notice_rect.get().has_value(), c.notice_kept) << c.args;
        EXPECT_EQ(region_box().box, c.notice_kept ? (os::Rect { 0, 0, 1920, 350 }) : (os::Rect { 0, 0, 1920, 165 }))
            << c.args;
    }
}

TEST_F(PlacementTest, AnUnchangedRegionIsNotSetAgain)
{
    load(dock_scenario());
    call("set_dock_position", R"({"position":"top"})");
    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(window().region_sets, 1);
    EXPECT_EQ(desktop->snapshot().win_events.size(), 2u);
}

TEST_F(PlacementTest, ARefusedRegionIsDeletedAndTheWindowKeepsItsOwn)
{
    load(dock_scenario({}, { { "region", { { 0, 0, 50, 50 } } }, { "region_fails", true } }));
    EXPECT_EQ(call("set_dock_position", R"({"position":"top"})"), true);
    const auto world = desktop->snapshot();
    EXPECT_EQ(world.find(kDock)->region, (os::sim::SimRegion { { { 0, 0, 50, 50 } } }));
    EXPECT_EQ(world.live_regions, 0);
    EXPECT_TRUE(world.win_events.empty());
}

TEST_F(PlacementTest, MinimizeManagerMinimisesTheDockWindow)
{
    load(dock_scenario());
    EXPECT_EQ(call("minimize_manager"), nullptr);
    EXPECT_TRUE(desktop->is_iconic(kDock));
}

TEST_F(PlacementTest, StartUpPlacesTheBarTopmostWithoutTakingTheFocus)
{
    load(with_other_windows({ { "foreground", kOther } }));
    app->dock.state.update([](DockPlacement& p) {
        p.window = os::kNoWindow;
        p.position = static_cast<DockPosition>(7); // read as top, and stored so
        p.covered = true;
    });
    ASSERT_TRUE(place_dock_at_startup(app->dock, kDock));
    EXPECT_EQ(placement().window, kDock);
    EXPECT_EQ(placement().position, DockPosition::Top);
    EXPECT_FALSE(placement().covered);
    EXPECT_EQ(window().rect, (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 165 }));
    EXPECT_TRUE(topmost(window()));
    EXPECT_EQ(desktop->foreground_window(), kOther);
}

TEST_F(PlacementTest, AScaleChangeResizesTheBarAndKeepsThePlacement)
{
    load(with_other_windows());
    place_dock_at_startup(app->dock, kDock);
    desktop->mutate([](os::sim::SimWorld& world) { world.find(kDock)->dpi = 144; });
    on_dock_scale_changed(app->dock);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 248 }));

    call("set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":200})");
    desktop->mutate([](os::sim::SimWorld& world) { world.find(kDock)->dpi = 96; });
    on_dock_scale_changed(app->dock);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 165 }));
    EXPECT_FALSE(topmost(window())) << "still covered";

    call("set_dock_expanded", R"({"expanded":true})");
    on_dock_scale_changed(app->dock);
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_TRUE(topmost(window()));
    EXPECT_FALSE(placement().covered);
}

} // namespace
} // namespace nimbradock
