// The tiling area and slot rectangles: fractions of the area the dock leaves free, turned into
// screen pixels the way the view expects on every edge, scale and monitor.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tiling/tiling_area.h"
#include "tiling_fixture.h"

namespace nimbradock::tiling {
namespace {

using nlohmann::json;
using testing::app_scenario;
using testing::app_window;
using testing::kDock;
using testing::TilingTest;

constexpr os::WindowHandle kTarget = 1;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct AreaCase {
    const char* name;
    json args; // activate_and_tile_below's, besides the target
    json dock; // changes to the dock window
    json top; // other scenario keys
    os::Rect area; // where the target window lands: the whole tiling area
};

void PrintTo(const AreaCase& c, std::ostream* out)
{
    *out << c.name;
}

class Area : public TilingTest, public ::testing::WithParamInterface<AreaCase> { };

// activate_and_tile_below fills the whole tiling area with one window.
TEST_P(Area, IsTheWorkAreaLessTheDocksStrip)
{
    const AreaCase& c = GetParam();
    json scenario = app_scenario({ app_window(kTarget) }, c.top);
    scenario["windows"][0].update(c.dock);
    load(scenario);
    json args = c.args;
    args["targetHwnd"] = kTarget;
    const Json result = invoke("activate_and_tile_below", args);
    EXPECT_EQ(result, Json::parse(R"({"ok": true, "thumbnails": {}})"));
    EXPECT_EQ(window(kTarget).rect, c.area);
}

const json kTwoMonitors = { { "monitors",
    { { { "rect", { 0, 0, 1920, 1080 } }, { "primary", true } },
        { { "rect", { 1920, 0, 3200, 1024 } }, { "work", { 1920, 0, 3200, 984 } } } } } };

const AreaCase kAreaCases[] = {
    { "top, the default bar", json::object(), json::object(), json::object(), { 0, 165, 1920, 1040 } },
    { "a bar of 50 still cuts 96 pixels", { { "topBarHeight", 50 } }, json::object(), json::object(),
        { 0, 96, 1920, 1040 } },
    { "bottom", { { "position", "bottom" } }, json::object(), json::object(), { 0, 0, 1920, 875 } },
    { "left, the default width", { { "position", "left" } }, json::object(), json::object(), { 200, 0, 1920, 1040 } },
    { "right", { { "position", "right" } }, json::object(), json::object(), { 0, 0, 1720, 1040 } },
    { "scaled by the dock's DPI, halves away from zero", json::object(), { { "dpi", 144 } }, json::object(),
        { 0, 248, 1920, 1040 } },
    { "the system DPI when the dock reports none", json::object(), { { "dpi", 0 } }, { { "system_dpi", 120 } },
        { 0, 206, 1920, 1040 } },
    { "a bottom bar thicker than the area keeps 200 pixels", { { "position", "bottom" }, { "topBarHeight", 5000 } },
        json::object(), json::object(), { 0, 0, 1920, 200 } },
    { "a right bar thicker than the area keeps 320 pixels", { { "position", "right" }, { "topBarHeight", 5000 } },
        json::object(), json::object(), { 0, 0, 320, 1040 } },
    { "the dock's own monitor and its work area", json::object(), { { "rect", { 2000, 10, 2600, 175 } } }, kTwoMonitors,
        { 1920, 165, 3200, 984 } },
    { "an auto-hiding taskbar leaves the whole monitor", { { "position", "bottom" } }, json::object(),
        { { "taskbar", { { "auto_hide", true } } } }, { 0, 0, 1920, 915 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, Area, ::testing::ValuesIn(kAreaCases));

TEST_F(Area, WithoutADockWindowIsThePrimaryWorkArea)
{
    load(app_scenario({ app_window(kTarget) }));
    set_dock_window(os::kNoWindow);
    invoke("activate_and_tile_below", { { "targetHwnd", kTarget } });
    EXPECT_EQ(window(kTarget).rect, (os::Rect { 0, 165, 1920, 1040 }));
    EXPECT_EQ(call_count(kDock), 0U) << "there is no dock to collapse";
}

struct SlotCase {
    const char* name;
    os::Rect area;
    TileSlot slot;
    os::Rect expected;
};

void PrintTo(const SlotCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlotRect : public ::testing::TestWithParam<SlotCase> { };

TEST_P(SlotRect, TurnsFractionsIntoPixels)
{
    const SlotCase& c = GetParam();
    EXPECT_EQ(slot_rect(fractions_of(c.area), c.slot), c.expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

const SlotCase kSlotCases[] = {
    { "left half", { 0, 165, 1920, 1040 }, { 1, 0.0F, 0.0F, 0.5F, 1.0F }, { 0, 165, 960, 1040 } },
    { "right half", { 0, 165, 1920, 1040 }, { 1, 0.5F, 0.0F, 0.5F, 1.0F }, { 960, 165, 1920, 1040 } },
    { "thirds meet without a gap", { 0, 165, 1920, 1040 }, { 1, 1.0F / 3, 0.0F, 1.0F / 3, 0.5F },
        { 640, 165, 1280, 603 } },
    { "a width of 0 still gets 120 pixels", { 0, 165, 1920, 1040 }, { 1, 0.25F, 0.0F, 0.0F, 1.0F },
        { 480, 165, 600, 1040 } },
    { "halves round away from zero", { 0, 0, 321, 201 }, { 1, 0.5F, 0.5F, 0.5F, 0.5F }, { 161, 101, 321, 221 } },
    { "below zero too", { 0, 0, 321, 200 }, { 1, -0.5F, 0.0F, 1.0F, 1.0F }, { -161, 0, 161, 200 } },
    { "a narrow area counts as 320 wide", { 0, 0, 100, 100 }, { 1, 0.5F, 0.5F, 0.5F, 0.5F }, { 160, 100, 320, 220 } },
    { "NaN counts as 0", { 10, 20, 1930, 1100 }, { 1, kNaN, 0.0F, kNaN, kNaN }, { 10, 20, 130, 140 } },
    { "huge fractions saturate", { 0, 0, 1920, 1080 }, { 1, 1e30F, -1e30F, kInfinity, 1e30F },
        { kMax, std::numeric_limits<std::int32_t>::min(), kMax, 0 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, SlotRect, ::testing::ValuesIn(kSlotCases));

} // namespace
} // namespace nimbradock::tiling
