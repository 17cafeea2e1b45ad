// Tiling windows into slots through the tiling commands, on the simulated desktop of
// tiling_fixture.h: the area (0, 165, 1920, 1040) below a top dock of 165 pixels.

#include <gtest/gtest.h>

#include "tiling_fixture.h"
#include "window_model/picture_checks.h"

namespace nimbradock::tiling {
namespace {

using nlohmann::json;
using os::sim::SimCall;
using testing::app_scenario;
using testing::app_window;
using testing::kDock;
using testing::slot;
using testing::TilingTest;

constexpr os::Rect kLeftHalf { 0, 165, 960, 1040 };
constexpr os::Rect kRightHalf { 960, 165, 1920, 1040 };
constexpr os::Rect kWholeArea { 0, 165, 1920, 1040 };

const Json kFailed = Json::parse(R"({"ok": false, "thumbnails": {}})");
const Json kTiled = Json::parse(R"({"ok": true, "thumbnails": {}})");

json halves(os::WindowHandle left, os::WindowHandle right)
{
    return { slot(left, 0, 0, 0.5, 1), slot(right, 0.5, 0, 0.5, 1) };
}

using Tiling = TilingTest;

TEST_F(Tiling, SlotsWithoutAWindowMoveNothingYetStoreThePosition)
{
    load(app_scenario({ app_window(1) }));
    call("set_dock_expanded", R"({"expanded": true})");
    const std::size_t dock_calls = call_count(kDock);
    const Json result = tile({ { "slots", { slot(0, 0, 0, 0.5, 1), slot(-3, 0.5, 0, 0.5, 1), slot(77, 0, 0, 1, 1) } },
        { "position", "left" } });
    EXPECT_EQ(result, kFailed);
    EXPECT_EQ(placement().position, DockPosition::Left);
    EXPECT_FALSE(placement().expanded) << "cleared before the work starts";
    EXPECT_EQ(call_count(kDock), dock_calls) << "the dock is not collapsed";
    EXPECT_EQ(call_count(1), 0U);
}

class HalvesOf1080p : public TilingTest, public ::testing::WithParamInterface<bool> { };

TEST_P(HalvesOf1080p, AreTheSameWithOrWithoutTheStripReserved)
{
    load(app_scenario({ app_window(1), app_window(2, { { "frame_inset", { 7, 0, 7, 7 } } }) }));
    if (GetParam()) {
        call("set_dock_appbar", R"({"enabled": true})");
        ASSERT_EQ(work_area(), (os::Rect { 0, 165, 1920, 1040 })) << "the strip is reserved";
    }
    EXPECT_EQ(tile({ { "slots", halves(1, 2) } }), kTiled);
    EXPECT_EQ(frame(1), kLeftHalf);
    EXPECT_EQ(frame(2), kRightHalf);
    EXPECT_EQ(window(2).rect, (os::Rect { 953, 165, 1927, 1047 })) << "the invisible borders lie outside the slot";
    EXPECT_EQ(desktop->foreground_window(), 1) << "the first slot's window";
    const auto order = z_order();
    EXPECT_LT(std::ranges::find(order, 1), std::ranges::find(order, 2)) << "the first slot's window ends on top";
}

INSTANTIATE_TEST_SUITE_P(Reserved, HalvesOf1080p, ::testing::Bool());

TEST_F(Tiling, CollapsesTheDockToItsTopmostBar)
{
    load(app_scenario({ app_window(1), app_window(2) }));
    call("set_dock_covered_by_fullscreen", R"({"covered": true, "targetHwnd": 2})");
    ASSERT_FALSE(topmost_dock());
    EXPECT_EQ(
        tile({ { "slots", { slot(1, 0, 0, 1, 1) } }, { "position", "bottom" }, { "topBarHeight", 120 } }), kTiled);
    const DockPlacement after = placement();
    EXPECT_FALSE(after.expanded);
    EXPECT_FALSE(after.covered);
    EXPECT_EQ(after.fullscreen_target, os::kNoWindow);
    EXPECT_EQ(after.position, DockPosition::Bottom);
    EXPECT_TRUE(topmost_dock());
    EXPECT_EQ(region_box().box, (os::Rect { 0, 920, 1920, 1040 })) << "the strip of 120 along the bottom";
    EXPECT_EQ(window(1).rect, (os::Rect { 0, 0, 1920, 920 }));
    EXPECT_EQ(z_order().front(), kDock) << "the dock stays above the tiled window";
}

TEST_F(Tiling, AMinimisedWindowThatWasMaximisedComesBackStraightIntoItsSlot)
{
    load(app_scenario({ app_window(1,
        { { "minimized", true }, { "restore_maximized", true }, { "rect", { -32000, -32000, -31840, -31972 } },
            { "normal_rect", { 300, 300, 700, 600 } } }) }));
    EXPECT_EQ(tile({ { "slots", { slot(1, 0.5, 0, 0.5, 1) } } }), kTiled);
    EXPECT_EQ(window(1).rect, kRightHalf);
    EXPECT_FALSE(window(1).zoomed);
    const auto placements = calls(1, SimCall::SetWindowPlacement);
    ASSERT_FALSE(placements.empty());
    EXPECT_EQ(placements.front().flags, 0U);
    EXPECT_EQ(placements.front().show_command, os::ShowCommand::ShowNoActivate);
    EXPECT_EQ(placements.front().rect, kRightHalf);
    EXPECT_TRUE(calls(1, SimCall::ShowWindow).empty()) << "never restored the plain way, which comes back maximised";
}

TEST_F(Tiling, AWindowThatStaysMinimisedFailsTheTilingAndItsPicturesAreDropped)
{
    load(app_scenario(
        { app_window(1, { { "minimized", true }, { "refuses", { "restore" } } }), app_window(2), app_window(3) }));
    const os::TimePoint start = now();
    EXPECT_EQ(tile({ { "slots", halves(1, 2) }, { "captureHwnds", { 3 } } }), kFailed);
    EXPECT_EQ(now() - start, std::chrono::milliseconds(29 * 5)) << "the restore wait ran to its end";
    EXPECT_TRUE(calls(2, SimCall::SetWindowPos).empty()) << "no window was placed";
    EXPECT_TRUE(app->windows.recently_placed.is_recent(1, now()));
    EXPECT_TRUE(app->windows.recently_placed.is_recent(2, now()));
    EXPECT_GT(call_count(kDock), 0U) << "the dock was collapsed";
}

struct ElevationCase {
    const char* name;
    json dock_elevated;
    os::ProcessId pid; // of window 2
    bool tiled;
};

void PrintTo(const ElevationCase& c, std::ostream* out)
{
    *out << c.name;
}

class Elevation : public TilingTest, public ::testing::WithParamInterface<ElevationCase> { };

TEST_P(Elevation, WindowsBehindTheBarrierStopTheWholeTiling)
{
    const ElevationCase& c = GetParam();
    load(app_scenario({ app_window(1), app_window(2, { { "pid", c.pid } }) },
        { { "dock", { { "pid", 1 }, { "elevated", c.dock_elevated } } } }));
    const Json result = tile({ { "slots", halves(1, 2) } });
    EXPECT_EQ(result["ok"], c.tiled);
    if (c.tiled) {
        EXPECT_EQ(window(2).rect, kRightHalf);
        return;
    }
    EXPECT_EQ(call_count(1), 0U) << "no window moves";
    EXPECT_EQ(call_count(2), 0U);
    EXPECT_EQ(window(1).rect, (os::Rect { 100, 100, 900, 700 }));
    EXPECT_GT(call_count(kDock), 0U) << "the dock is collapsed";
}

const ElevationCase kElevationCases[] = {
    { "an elevated window, the dock not elevated", false, 11, false },
    { "a process that cannot be opened counts as elevated", false, 12, false },
    { "an elevated dock tiles elevated windows", true, 11, true },
    { "windows of normal processes", false, 10, true },
};

INSTANTIATE_TEST_SUITE_P(Cases, Elevation, ::testing::ValuesIn(kElevationCases));

struct ZOrderCase {
    const char* name;
    json z_order;
    os::WindowHandle front;
};

void PrintTo(const ZOrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class Stacking : public TilingTest, public ::testing::WithParamInterface<ZOrderCase> { };

TEST_P(Stacking, FollowsTheZOrderWhenItNamesTwoSlotWindows)
{
    const ZOrderCase& c = GetParam();
    load(app_scenario({ app_window(1), app_window(2), app_window(3) }));
    json args = { { "slots", halves(1, 2) } };
    if (!c.z_order.is_null())
        args["zOrder"] = c.z_order;
    EXPECT_EQ(tile(args), kTiled);
    const auto order = z_order();
    const os::WindowHandle other = c.front == 1 ? 2 : 1;
    EXPECT_LT(std::ranges::find(order, c.front), std::ranges::find(order, other));
    EXPECT_LT(std::ranges::find(order, other), std::ranges::find(order, 3)) << "both slot windows are above the rest";
    EXPECT_EQ(desktop->foreground_window(), c.front);
}

const ZOrderCase kZOrderCases[] = {
    { "no z order: the first slot's window in front", nullptr, 1 },
    { "[B, A] puts B in front", { 2, 1 }, 2 },
    { "one slot window named changes nothing", { 2 }, 1 },
    { "other windows and repeats do not count", { 2, 3, 2, 0, -1 }, 1 },
    { "repeats of two slot windows", { 2, 2, 1, 2 }, 2 },
};

INSTANTIATE_TEST_SUITE_P(Cases, Stacking, ::testing::ValuesIn(kZOrderCases));

TEST_F(Tiling, CapturesOtherWindowsMeanwhileButNeverASlotWindow)
{
    load(app_scenario({ app_window(1), app_window(3, { { "pixels", { { "colour", { 200, 30, 30 } } } } }),
        app_window(4,
            { { "minimized", true }, { "rect", { -32000, -32000, -31840, -31972 } },
                { "pixels", { { "colour", { 30, 200, 30 } } } } }) }));
    const Json result = tile({ { "slots", { slot(1, 0, 0, 1, 1) } }, { "captureHwnds", { 1, 3, 3, 0, -4, 99, 4 } } });
    EXPECT_EQ(result["ok"], true);
    ASSERT_EQ(result["thumbnails"].size(), 2U) << result.dump().substr(0, 200);
    EXPECT_FALSE(result["thumbnails"].contains("1"));
    for (const auto& [key, colour] : { std::pair { "3", 200 }, std::pair { "4", 30 } }) {
        const auto picture = testing::decode_thumbnail(result["thumbnails"][key].get<std::string>());
        ASSERT_TRUE(picture) << key;
        const std::size_t middle
            = (static_cast<std::size_t>(picture->height / 2 * picture->width + picture->width / 2)) * 3;
        EXPECT_NEAR(picture->rgb[middle], colour, 8) << "window " << key << "'s own picture";
    }
    EXPECT_TRUE(window(4).iconic) << "the minimised window is minimised again after its picture";
    EXPECT_EQ(window(1).rect, kWholeArea);
}

TEST_F(Tiling, GoesOnWithoutPicturesWhenNoThreadCanBeStarted)
{
    load(app_scenario({ app_window(1), app_window(3) }));
    app->tiling.start_thread = [](std::function<void()>) { return std::optional<std::jthread> {}; };
    EXPECT_EQ(tile({ { "slots", { slot(1, 0, 0, 1, 1) } }, { "captureHwnds", { 3 } } }), kTiled);
    EXPECT_EQ(window(1).rect, kWholeArea);
}

TEST_F(Tiling, MinimisesTheListedWindowsThatLeftTheScreenButNoSlotWindow)
{
    load(app_scenario({ app_window(1), app_window(2), app_window(3), app_window(4, { { "minimized", true } }),
        app_window(5, { { "pid", 11 } }) }));
    EXPECT_EQ(tile({ { "slots", halves(1, 2) }, { "minimizeHwnds", { 2, 3, 4, 5, 0, 99 } } }), kTiled);
    EXPECT_FALSE(window(2).iconic);
    EXPECT_TRUE(window(3).iconic);
    EXPECT_TRUE(calls(4, SimCall::ShowWindowAsync).empty()) << "already minimised";
    const auto posted = desktop->snapshot().posted;
    EXPECT_TRUE(std::ranges::any_of(posted, [](const auto& m) {
        return m.window == 5 && m.message == os::msg::kSysCommand && m.wparam == os::msg::kScMinimize;
    })) << "an elevated window is asked by a posted system command";
    EXPECT_EQ(window(2).rect, kRightHalf);
}

TEST_F(Tiling, AWindowLeftFullyTransparentIsMadeVisibleAndTiled)
{
    load(app_scenario({ app_window(1, { { "layered", { { "alpha", 0 }, { "flags", { "LWA_ALPHA" } } } } }) }));
    EXPECT_EQ(tile({ { "slots", { slot(1, 0, 0, 1, 1) } } }), kTiled);
    EXPECT_EQ(desktop->layered_attributes(1)->alpha, 255);
    EXPECT_EQ(window(1).rect, kWholeArea);
}

TEST_F(Tiling, AWindowThatClosesMidwayIsLeftOutWithoutFailingTheRest)
{
    load(app_scenario(
        { app_window(1), app_window(2), app_window(3) }, { { "timeline", { { { "at_ms", 10 }, { "close", 2 } } } } }));
    EXPECT_EQ(tile({ { "slots", { slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0, 0.5, 0.5), slot(3, 0.5, 0.5, 0.5, 0.5) } },
                  { "zOrder", { 2, 3, 1 } } }),
        kTiled);
    EXPECT_FALSE(desktop->is_window(2));
    EXPECT_EQ(window(1).rect, kLeftHalf);
    EXPECT_EQ(window(3).rect, (os::Rect { 960, 603, 1920, 1040 }));
    EXPECT_EQ(desktop->foreground_window(), 3) << "the first of the z order that is still there";
}

TEST_F(Tiling, AFailedMoveFailsTheTiling)
{
    load(app_scenario({ app_window(1), app_window(2, { { "set_pos_fails", true } }) }));
    EXPECT_EQ(tile({ { "slots", halves(1, 2) } }), kFailed);
}

TEST_F(Tiling, ActivateAndTileBelowFillsTheFreeAreaAndAnswersItsPictures)
{
    load(app_scenario({ app_window(1, { { "minimized", true } }), app_window(3), app_window(4) }));
    call("set_dock_expanded", R"({"expanded": true})");
    const Json result = invoke("activate_and_tile_below",
        { { "targetHwnd", 1 }, { "captureHwnds", { 3, 1 } }, { "minimizeHwnds", { 4, 1 } } });
    EXPECT_EQ(result["ok"], true);
    EXPECT_TRUE(result["thumbnails"].contains("3"));
    EXPECT_FALSE(result["thumbnails"].contains("1"));
    EXPECT_EQ(window(1).rect, kWholeArea);
    EXPECT_FALSE(window(1).iconic);
    EXPECT_TRUE(window(4).iconic);
    EXPECT_EQ(desktop->foreground_window(), 1);
    EXPECT_FALSE(placement().expanded);
}

TEST_F(Tiling, AnArgumentErrorNamesTheCommandAndKey)
{
    load(app_scenario({ app_window(1) }));
    const auto result = dispatcher->call(
        "tile_windows_layout", Json::parse(R"({"slots": [{"hwnd": 1, "x_pct": 0, "y_pct": 0, "w_pct": 1}]})"));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("tile_windows_layout"), std::string::npos) << result.error();
    EXPECT_NE(result.error().find("h_pct"), std::string::npos) << result.error();
    EXPECT_EQ(call_count(1), 0U);
}

struct ExpandCase {
    const char* name;
    json windows;
    json top;
    json slots;
    bool answer;
    std::vector<std::pair<os::WindowHandle, os::Rect>> placed;
};

void PrintTo(const ExpandCase& c, std::ostream* out)
{
    *out << c.name;
}

class Expand : public TilingTest, public ::testing::WithParamInterface<ExpandCase> { };

TEST_P(Expand, SpreadsWindowsOverTheWholeWorkAreaStripIncluded)
{
    const ExpandCase& c = GetParam();
    load(app_scenario(c.windows, c.top));
    const std::size_t dock_calls = call_count(kDock);
    const os::TimePoint start = now();
    EXPECT_EQ(invoke("expand_windows_to_work_area", { { "slots", c.slots } }), c.answer);
    for (const auto& [handle, rect] : c.placed)
        EXPECT_EQ(window(handle).rect, rect) << "window " << handle;
    for (const json& entry : c.windows) {
        const auto handle = entry["hwnd"].get<os::WindowHandle>();
        const bool placed = std::ranges::any_of(c.placed, [&](const auto& p) { return p.first == handle; });
        EXPECT_EQ(!calls(handle, SimCall::SetWindowPos).empty(), placed) << "window " << handle;
    }
    EXPECT_EQ(call_count(kDock), dock_calls) << "the dock is left alone";
    EXPECT_EQ(now(), start) << "no waiting, no verification";
}

const json kTwoMonitors = { { "monitors",
    { { { "rect", { 0, 0, 1920, 1080 } }, { "primary", true } },
        { { "rect", { 1920, 0, 3200, 1024 } }, { "work", { 1920, 0, 3200, 984 } } } } } };

const ExpandCase kExpandCases[] = {
    { "two halves", { app_window(1), app_window(2) }, json::object(), halves(1, 2), true,
        { { 1, { 0, 0, 960, 1040 } }, { 2, { 960, 0, 1920, 1040 } } } },
    { "only minimised windows: nothing moves", { app_window(1, { { "minimized", true } }) }, json::object(),
        halves(1, 0), false, {} },
    { "minimised, elevated and missing windows are skipped",
        { app_window(1, { { "minimized", true } }), app_window(2, { { "pid", 11 } }), app_window(3) }, json::object(),
        { slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0, 0.5, 1), slot(99, 0, 0, 1, 1), slot(3, 0.25, 0, 0.5, 0.5) }, true,
        { { 3, { 480, 0, 1440, 520 } } } },
    { "a failed move answers false, the rest are placed",
        { app_window(1, { { "set_pos_fails", true } }), app_window(2) }, json::object(), halves(1, 2), false,
        { { 1, { 100, 100, 900, 700 } }, { 2, { 960, 0, 1920, 1040 } } } },
    { "the first window's monitor, without the dock's strip there",
        { app_window(1, { { "rect", { 2000, 100, 2500, 500 } } }), app_window(2) }, kTwoMonitors, halves(1, 2), true,
        { { 1, { 1920, 0, 2560, 984 } }, { 2, { 2560, 0, 3200, 984 } } } },
};

INSTANTIATE_TEST_SUITE_P(Cases, Expand, ::testing::ValuesIn(kExpandCases));

} // namespace
} // namespace nimbradock::tiling
