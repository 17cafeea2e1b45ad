// The page's user dragging a window of the simulated desktop by its frame: each edge moves by
// what the drag says (within the window's minimum size), the window comes to the front with the
// foreground, a maximised one is restored first, whoever follows the window is told, and what
// cannot be dragged is refused by name with nothing changed.

#include <limits>

#include <gtest/gtest.h>

#include "app/sim_commands.h"

namespace nimbradock {
namespace {

using os::Rect;
using os::sim::SimDesktop;
using os::sim::SimWindow;
using os::sim::SimWorld;

constexpr os::WindowHandle kDragged = 11;
constexpr os::WindowHandle kOther = 12;
constexpr Rect kStart { 100, 50, 900, 650 };

SimWorld two_windows()
{
    SimWorld world;
    for (os::WindowHandle handle : { kOther, kDragged }) {
        SimWindow window;
        window.handle = handle;
        window.rect = kStart;
        window.normal_rect = kStart;
        world.windows.push_back(window);
    }
    world.foreground = kOther;
    return world;
}

// Through the dispatcher, as the page's message arrives.
CommandResult run_drag(const Json& args, SimDesktop& desktop)
{
    Executor executor;
    Dispatcher dispatcher(executor);
    bind_sim_commands(dispatcher, desktop);
    return dispatcher.call("sim:drag_window", args);
}

Json drag(os::WindowHandle window, const Rect& by)
{
    return Json { { "hwnd", window }, { "by", Json::array({ by.left, by.top, by.right, by.bottom }) } };
}

struct Dragged {
    const char* name;
    Rect by;
    Rect lands;
};

class DragWindow : public ::testing::TestWithParam<Dragged> { };

TEST_P(DragWindow, TheWindowLandsInFrontWithTheForegroundAndItsFollowerIsTold)
{
    SimWorld world = two_windows();
    world.windows[1].min_size = os::Point { 400, 300 };
    SimDesktop desktop(std::move(world));
    std::vector<Rect> told;
    desktop.follow_window(kDragged, [&](const SimDesktop::Placement& placement) { told.push_back(*placement.rect); });
    const Rect lands = GetParam().lands;

    const CommandResult result = run_drag(drag(kDragged, GetParam().by), desktop);

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, Json::array({ lands.left, lands.top, lands.right, lands.bottom }));
    EXPECT_EQ(desktop.window_rect(kDragged), lands);
    EXPECT_EQ(desktop.foreground_window(), kDragged);
    EXPECT_EQ(desktop.enum_windows().front(), kDragged) << "the dragged window is on top of the Z order";
    EXPECT_EQ(told, std::vector<Rect> { lands });
    const auto placement = desktop.window_placement(kDragged);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->normal_position, lands) << "a restore brings it back there";
    EXPECT_TRUE(desktop.snapshot().window_calls.empty()) << "a user's drag is none of the program's calls";
}

INSTANTIATE_TEST_SUITE_P(Rows, DragWindow,
    ::testing::Values(Dragged { "TitleBar", Rect { 200, 30, 200, 30 }, Rect { 300, 80, 1100, 680 } },
        Dragged { "LowerEdge", Rect { 0, 0, 0, -200 }, Rect { 100, 50, 900, 450 } },
        Dragged { "TopLeftCorner", Rect { 50, -50, 0, 0 }, Rect { 150, 0, 900, 650 } },
        Dragged { "PastTheMinimumSize", Rect { 0, 0, -700, -500 }, Rect { 100, 50, 500, 350 } }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DragWindowOfAMaximisedWindow, RestoresItAndDragsItFromItsNormalPlace)
{
    SimWorld world = two_windows();
    world.windows[1].zoomed = true;
    world.windows[1].rect = Rect { -8, -8, 1928, 1048 };
    SimDesktop desktop(std::move(world));

    const CommandResult result = run_drag(drag(kDragged, Rect { 10, 10, 10, 10 }), desktop);

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, Json::array({ 110, 60, 910, 660 }));
    EXPECT_FALSE(desktop.is_zoomed(kDragged));
}

TEST(DragWindowAfterAProgramMove, ALateSettleOfThatMoveDoesNotUndoTheDrag)
{
    SimWorld world = two_windows();
    world.windows[1].lands_off = Rect { 5, 5, 5, 5 };
    world.windows[1].lands_off_times = 1;
    world.windows[1].settles_after = std::chrono::milliseconds(200);
    SimDesktop desktop(std::move(world));
    ASSERT_TRUE(desktop.set_window_pos(kDragged, os::insert_after::kTop, Rect { 0, 0, 500, 500 }, 0));

    ASSERT_TRUE(run_drag(drag(kDragged, Rect { 100, 0, 100, 0 }), desktop));
    desktop.sim_clock().advance(std::chrono::seconds(1));

    EXPECT_EQ(desktop.window_rect(kDragged), (Rect { 105, 5, 605, 505 }));
    EXPECT_EQ(desktop.snapshot().pending_moves, 0);
}

struct Refused {
    const char* name;
    Json args;
    const char* error_part;
};

class DragWindowRefuses : public ::testing::TestWithParam<Refused> { };

TEST_P(DragWindowRefuses, WithItsReasonAndNothingChanges)
{
    SimWorld world = two_windows();
    world.windows[0].iconic = true;
    world.windows[0].rect = Rect { -32000, -32000, -31840, -31972 };
    SimDesktop desktop(std::move(world));

    const CommandResult result = run_drag(GetParam().args, desktop);

    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(GetParam().error_part), std::string::npos) << result.error();
    EXPECT_EQ(desktop.window_rect(kDragged), kStart);
    EXPECT_EQ(desktop.foreground_window(), kOther);
}

INSTANTIATE_TEST_SUITE_P(Rows, DragWindowRefuses,
    ::testing::Values(Refused { "NoSuchWindow", drag(99, Rect {}), "window 99 is not on screen" },
        Refused { "MinimisedWindow", drag(kOther, Rect {}), "window 12 is not on screen" },
        Refused { "EdgesCrossed", drag(kDragged, Rect { 0, 0, -900, 0 }), "with a width and a height" },
        Refused { "EdgesPulledApartBeyondTheCoordinateRange",
            drag(kDragged,
                Rect { std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 0 }),
            "with a width and a height" },
        Refused { "NoOffsets", Json { { "hwnd", kDragged } }, "by" },
        Refused {
            "ThreeOffsets", Json { { "hwnd", kDragged }, { "by", Json::array({ 1, 2, 3 }) } }, "exactly 4 integers" }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace nimbradock
