// The status of tiled windows as the view polls it: closed, minimised, maximised, fullscreen or
// pushed into the dock's strip, with the left mouse button; and a covered dock kept below the
// window that covers it.

#include <gtest/gtest.h>

#include "tiling/tiled_status.h"
#include "tiling_fixture.h"

namespace nimbradock::tiling {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::app_scenario;
using testing::app_window;
using testing::kDock;
using testing::TilingTest;

json borderless(json overrides)
{
    json window = app_window(1, { { "style", { "WS_POPUP" } } });
    window.update(overrides);
    return window;
}

struct StatusCase {
    const char* name;
    const char* position; // the dock's
    json window; // window 1
    const char* status; // the flags of window 1 that are true
    os::Duration waited;
};

void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

class Status : public TilingTest, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(Status, TellsWhatBecameOfTheWindow)
{
    const StatusCase& c = GetParam();
    load(app_scenario(c.window.is_null() ? json::array() : json::array({ c.window })));
    json position = { { "position", c.position } };
    call("set_dock_position", position.dump().c_str());
    const os::TimePoint start = now();
    const Json result = invoke("check_tiled_windows_status", { { "hwnds", { 1 } } });
    ASSERT_EQ(result.size(), 1U);
    const Json flags = Json::parse(c.status);
    Json expected = { { "hwnd", 1 } };
    for (const char* key :
        { "is_closed", "is_minimized", "is_maximized", "is_fullscreen", "is_overlapping_dock", "is_pointer_down" })
        expected[key] = flags.value(key, false);
    EXPECT_EQ(result[0], expected);
    EXPECT_EQ(now() - start, c.waited);
}

const StatusCase kStatusCases[] = {
    { "a window that is gone", "top", nullptr, R"({"is_closed": true})", 0ms },
    { "a hidden window gets its grace, then reads closed", "top", app_window(1, { { "visible", false } }),
        R"({"is_closed": true})", 60ms },
    { "minimised", "top", app_window(1, { { "minimized", true }, { "rect", { 0, 0, 1920, 1080 } } }),
        R"({"is_minimized": true})", 0ms },
    { "maximised reads fullscreen, never overlapping", "top",
        app_window(1, { { "maximized", true }, { "rect", { 0, 0, 1920, 1040 } } }),
        R"({"is_maximized": true, "is_fullscreen": true})", 0ms },
    { "a borderless window over the whole monitor", "top", borderless({ { "rect", { 0, 0, 1920, 1080 } } }),
        R"({"is_fullscreen": true})", 0ms },
    { "within 2 px of the monitor", "top", borderless({ { "rect", { 2, 2, 1918, 1078 } } }),
        R"({"is_fullscreen": true})", 0ms },
    { "3 px short of it", "top", borderless({ { "rect", { 3, 0, 1920, 1080 } } }), "{}", 0ms },
    { "filling the work area, the dock's strip included", "top", app_window(1, { { "rect", { 0, 0, 1920, 1040 } } }),
        R"({"is_fullscreen": true})", 0ms },
    { "filling the area below the dock is no fullscreen", "top", app_window(1, { { "rect", { 0, 165, 1920, 1040 } } }),
        "{}", 0ms },
    { "a visible frame 150 px from the top reaches into the strip", "top",
        app_window(1, { { "rect", { 100, 150, 900, 800 } } }), R"({"is_overlapping_dock": true})", 0ms },
    { "160 px is not far enough into a strip of 165", "top", app_window(1, { { "rect", { 100, 160, 900, 800 } } }),
        "{}", 0ms },
    { "the invisible border does not count", "top",
        app_window(1, { { "rect", { 100, 150, 900, 800 } }, { "frame_inset", { 7, 10, 7, 7 } } }), "{}", 0ms },
    { "a window inside the strip only is not overlapping", "top",
        app_window(1, { { "rect", { 100, 0, 900, 24 } }, { "frame_inset", "fails" } }), "{}", 0ms },
    { "a dialog is never overlapping", "top",
        app_window(1, { { "rect", { 100, 150, 900, 800 } }, { "style", { "WS_CAPTION" } } }), "{}", 0ms },
    { "bottom dock", "bottom", app_window(1, { { "rect", { 100, 300, 900, 882 } } }),
        R"({"is_overlapping_dock": true})", 0ms },
    { "bottom dock, just clear of the strip", "bottom", app_window(1, { { "rect", { 100, 300, 900, 881 } } }), "{}",
        0ms },
    { "left dock", "left", app_window(1, { { "rect", { 190, 100, 900, 800 } } }), R"({"is_overlapping_dock": true})",
        0ms },
    { "right dock", "right", app_window(1, { { "rect", { 1000, 100, 1727, 800 } } }),
        R"({"is_overlapping_dock": true})", 0ms },
};

INSTANTIATE_TEST_SUITE_P(Cases, Status, ::testing::ValuesIn(kStatusCases));

TEST_F(Status, SkipsHandlesBelowOneAndReportsThePointerOnEveryEntry)
{
    load(app_scenario({ app_window(1, { { "rect", { 0, 165, 960, 1040 } } }) }, { { "pointer_down", true } }));
    const Json result = invoke("check_tiled_windows_status", { { "hwnds", { 0, 1, -2, 99 } } });
    ASSERT_EQ(result.size(), 2U);
    EXPECT_EQ(result[0]["hwnd"], 1);
    EXPECT_EQ(result[1]["hwnd"], 99);
    EXPECT_EQ(result[1]["is_closed"], true);
    EXPECT_EQ(result[0]["is_pointer_down"], true);
    EXPECT_EQ(result[1]["is_pointer_down"], true);
}

TEST_F(Status, EachHiddenWindowWaitsItsOwnGrace)
{
    load(app_scenario({ app_window(1, { { "visible", false } }), app_window(2, { { "visible", false } }) }));
    const os::TimePoint start = now();
    invoke("check_tiled_windows_status", { { "hwnds", { 1, 2 } } });
    EXPECT_EQ(now() - start, 2 * kInvisibleGrace);
}

struct CoveredCase {
    const char* name;
    bool dock_raised; // someone put the dock above its target again
    bool dock_in_foreground;
    bool moved_below;
};

void PrintTo(const CoveredCase& c, std::ostream* out)
{
    *out << c.name;
}

class CoveredDock : public TilingTest, public ::testing::WithParamInterface<CoveredCase> { };

TEST_P(CoveredDock, IsKeptBelowItsTarget)
{
    const CoveredCase& c = GetParam();
    load(app_scenario({ app_window(2, { { "rect", { 0, 0, 1920, 1080 } } }), app_window(3) },
        { { "foreground", c.dock_in_foreground ? kDock : 3 }, { "foreground_lock", false } }));
    call("set_dock_covered_by_fullscreen", R"({"covered": true, "targetHwnd": 2})");
    if (c.dock_in_foreground)
        desktop->mutate([](os::sim::SimWorld& world) { world.foreground = kDock; });
    if (c.dock_raised)
        desktop->set_window_pos(kDock, os::insert_after::kTopmost, {}, os::swp::kNoMove | os::swp::kNoSize);
    const auto before = z_order();
    invoke("check_tiled_windows_status", { { "hwnds", { 2 } } });
    const auto order = z_order();
    if (c.moved_below) {
        EXPECT_EQ(*(std::ranges::find(order, 2) + 1), kDock);
        EXPECT_FALSE(topmost_dock());
    } else {
        EXPECT_EQ(order, before);
    }
}

const CoveredCase kCoveredCases[] = {
    { "raised above its target: put back below", true, false, true },
    { "already below: left alone", false, false, false },
    { "in the foreground: the user is at the dock", true, true, false },
};

INSTANTIATE_TEST_SUITE_P(Cases, CoveredDock, ::testing::ValuesIn(kCoveredCases));

} // namespace
} // namespace nimbradock::tiling
