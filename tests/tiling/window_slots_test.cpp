// Reading slots back from where windows are: a slot read back and tiled again puts the window's
// visible frame where it was, within rounding, on every edge of the dock.

#include <cstdlib>

#include <gtest/gtest.h>

#include "tiling_fixture.h"

namespace nimbradock::tiling {
namespace {

using nlohmann::json;
using testing::app_scenario;
using testing::app_window;
using testing::kDock;
using testing::TilingTest;

struct RoundTripCase {
    const char* name;
    const char* position;
    std::optional<int> bar; // topBarHeight
    json window; // window 1
    json dock; // changes to the dock window
};

void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoundTrip : public TilingTest, public ::testing::WithParamInterface<RoundTripCase> { };

TEST_P(RoundTrip, ASlotReadBackTilesTheWindowWhereItWas)
{
    const RoundTripCase& c = GetParam();
    json scenario = app_scenario({ app_window(1, c.window) });
    scenario["windows"][0].update(c.dock);
    load(scenario);
    json position = { { "position", c.position } };
    call("set_dock_position", position.dump().c_str());
    const os::Rect before = frame(1);

    json args = { { "hwnds", { 1 } } };
    if (c.bar)
        args["topBarHeight"] = *c.bar;
    const Json slots = invoke("get_window_slots", args);
    ASSERT_EQ(slots.size(), 1U) << slots.dump();
    EXPECT_EQ(slots[0]["hwnd"], 1);

    args = { { "slots", json::parse(slots.dump()) }, { "position", c.position } };
    if (c.bar)
        args["topBarHeight"] = *c.bar;
    EXPECT_EQ(tile(args)["ok"], true);
    const os::Rect after = frame(1);
    const auto near = [](std::int32_t a, std::int32_t b) { return std::abs(a - b) <= 1; };
    EXPECT_TRUE(near(after.left, before.left) && near(after.top, before.top) && near(after.right, before.right)
        && near(after.bottom, before.bottom))
        << "before (" << before.left << ", " << before.top << ", " << before.right << ", " << before.bottom
        << ") after (" << after.left << ", " << after.top << ", " << after.right << ", " << after.bottom << ")";
}

const RoundTripCase kRoundTripCases[] = {
    { "top dock", "top", std::nullopt, { { "rect", { 37, 201, 1001, 777 } } }, json::object() },
    { "with invisible borders", "top", std::nullopt,
        { { "rect", { 630, 300, 1371, 1047 } }, { "frame_inset", { 7, 0, 7, 7 } } }, json::object() },
    { "bottom dock, a thin bar", "bottom", 100, { { "rect", { 5, 3, 1333, 901 } } }, json::object() },
    { "left dock", "left", std::nullopt, { { "rect", { 333, 17, 1777, 1033 } } }, json::object() },
    { "right dock, its own thickness", "right", 150, { { "rect", { 1, 1, 1499, 555 } } }, json::object() },
    { "a dock at 150 %", "top", std::nullopt, { { "rect", { 211, 400, 1213, 999 } } }, { { "dpi", 144 } } },
    { "a small window", "top", std::nullopt, { { "rect", { 900, 500, 1021, 621 } } }, json::object() },
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip, ::testing::ValuesIn(kRoundTripCases));

using WindowSlots = TilingTest;

TEST_F(WindowSlots, LeavesOutWhatHasNoFrameAndHoldsLargeWindowsInsideTheArea)
{
    load(app_scenario({ app_window(1, { { "rect", { -100, 0, 2100, 1200 } } }),
        app_window(2, { { "minimized", true } }), app_window(3, { { "rect", { 1880, 1000, 2300, 1300 } } }) }));
    const Json slots = invoke("get_window_slots", { { "hwnds", { 0, 1, -7, 2, 99, 3 } } });
    ASSERT_EQ(slots.size(), 2U) << slots.dump();
    EXPECT_EQ(slots[0], Json::parse(R"({"hwnd": 1, "x_pct": 0.0, "y_pct": 0.0, "w_pct": 1.0, "h_pct": 1.0})"));
    // Window 3 starts 40 px from the right and bottom edges: held 120 px inside.
    EXPECT_EQ(slots[1]["hwnd"], 3);
    EXPECT_FLOAT_EQ(slots[1]["x_pct"].get<float>(), 1800.0F / 1920.0F);
    EXPECT_FLOAT_EQ(slots[1]["y_pct"].get<float>(), 755.0F / 875.0F);
    EXPECT_FLOAT_EQ(slots[1]["w_pct"].get<float>(), 120.0F / 1920.0F);
    EXPECT_FLOAT_EQ(slots[1]["h_pct"].get<float>(), 120.0F / 875.0F);
}

TEST_F(WindowSlots, ReadsWithTheGivenPositionWithoutStoringIt)
{
    load(app_scenario({ app_window(1, { { "rect", { 200, 0, 1920, 1040 } } }) }));
    const Json slots = invoke("get_window_slots", { { "hwnds", { 1 } }, { "position", "left" } });
    EXPECT_EQ(slots, Json::parse(R"([{"hwnd": 1, "x_pct": 0.0, "y_pct": 0.0, "w_pct": 1.0, "h_pct": 1.0}])"));
    EXPECT_EQ(placement().position, DockPosition::Top);
}

// A bar thicker than the area leaves less than a slot's least size, or nothing: the slot is the
// area itself.
TEST_F(WindowSlots, AnAreaSmallerThanASlotGivesTheAreaItself)
{
    load(app_scenario({ app_window(1, { { "rect", { 300, 300, 900, 900 } } }) }));
    call("set_dock_position", R"({"position": "left"})");
    Json slots = invoke("get_window_slots", { { "hwnds", { 1 } }, { "topBarHeight", 1820 } });
    ASSERT_EQ(slots.size(), 1U);
    EXPECT_FLOAT_EQ(slots[0]["x_pct"].get<float>(), 0.0F);
    EXPECT_FLOAT_EQ(slots[0]["w_pct"].get<float>(), 100.0F / 320.0F) << "the 100 px left of the bar";
    slots = invoke("get_window_slots", { { "hwnds", { 1 } }, { "topBarHeight", 5000 } });
    ASSERT_EQ(slots.size(), 1U);
    EXPECT_FLOAT_EQ(slots[0]["w_pct"].get<float>(), 0.0F) << "nothing is left of the area";
}

} // namespace
} // namespace nimbradock::tiling
