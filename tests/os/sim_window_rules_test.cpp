// The simulated desktop follows the Win32 rules the window model relies on; these tests pin
// down the rules themselves, so that a test of the model fails for the model's faults only.

#include <gtest/gtest.h>

#include "window_model/sim_fixture.h"

namespace nimbradock::os::sim {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Windows 1 and 2 are topmost, 3, 4 and 5 are not.
json stacked()
{
    return { { "windows",
        { { { "hwnd", 1 }, { "ex_style", { "WS_EX_TOPMOST" } } },
            { { "hwnd", 2 }, { "ex_style", { "WS_EX_TOPMOST" } } }, { { "hwnd", 3 } }, { { "hwnd", 4 } },
            { { "hwnd", 5 } } } } };
}

struct ZCase {
    const char* rule;
    WindowHandle window;
    WindowHandle insert_after;
    std::vector<WindowHandle> order;
    std::vector<WindowHandle> topmost;
};

void PrintTo(const ZCase& c, std::ostream* out)
{
    *out << c.rule;
}

class ZOrder : public ::testing::TestWithParam<ZCase> { };

TEST_P(ZOrder, FollowsTheTopmostBand)
{
    const ZCase& c = GetParam();
    auto desktop = testing::make_sim_desktop(stacked());
    EXPECT_TRUE(desktop.set_window_pos(c.window, c.insert_after, Rect {}, swp::kNoMove | swp::kNoSize));
    EXPECT_EQ(desktop.enum_windows(), c.order);
    std::vector<WindowHandle> topmost;
    for (WindowHandle w : desktop.enum_windows()) {
        if (desktop.window_ex_style(w) & ex_style::kTopmost)
            topmost.push_back(w);
    }
    EXPECT_EQ(topmost, c.topmost);
}

const ZCase kZCases[] = {
    { "to the top of the normal band", 5, insert_after::kTop, { 1, 2, 5, 3, 4 }, { 1, 2 } },
    { "to the top of the topmost band", 2, insert_after::kTop, { 2, 1, 3, 4, 5 }, { 2, 1 } },
    { "into the topmost band", 4, insert_after::kTopmost, { 4, 1, 2, 3, 5 }, { 4, 1, 2 } },
    { "out of the topmost band", 1, insert_after::kNoTopmost, { 2, 1, 3, 4, 5 }, { 2 } },
    { "not topmost already: no change", 4, insert_after::kNoTopmost, { 1, 2, 3, 4, 5 }, { 1, 2 } },
    { "to the bottom, which ends topmost", 1, insert_after::kBottom, { 2, 3, 4, 5, 1 }, { 2 } },
    { "behind a normal window", 3, 4, { 1, 2, 4, 3, 5 }, { 1, 2 } },
    { "a topmost window behind a normal one stops being topmost", 2, 4, { 1, 3, 4, 2, 5 }, { 1 } },
    // (Handle 1 would read as HWND_BOTTOM, as it does on Windows.)
    { "a normal window cannot go into the band behind a topmost one", 5, 2, { 1, 2, 5, 3, 4 }, { 1, 2 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, ZOrder, ::testing::ValuesIn(kZCases));

TEST(ShowStates, MinimiseAndRestoreKeepTheNormalPlace)
{
    auto desktop = testing::make_sim_desktop({ { "foreground", 1 },
        { "windows", { { { "hwnd", 1 }, { "rect", { 10, 20, 410, 320 } } }, { { "hwnd", 2 } } } } });
    desktop.show_window(1, ShowCommand::Minimize);
    EXPECT_TRUE(desktop.is_iconic(1));
    EXPECT_EQ(desktop.window_rect(1)->left, -32000);
    EXPECT_EQ(desktop.foreground_window(), 2) << "the next window takes over";
    const auto placement = desktop.window_placement(1);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->show_command, ShowCommand::ShowMinimized);
    EXPECT_EQ(placement->normal_position, (Rect { 10, 20, 410, 320 }));
    desktop.show_window(1, ShowCommand::Restore);
    EXPECT_EQ(desktop.window_rect(1), (Rect { 10, 20, 410, 320 }));
}

TEST(ShowStates, DelaysAndRefusals)
{
    auto desktop = testing::make_sim_desktop({ { "windows",
        { { { "hwnd", 1 }, { "show_delay_ms", 100 } }, { { "hwnd", 2 }, { "refuses", { "minimize" } } },
            { { "hwnd", 3 }, { "minimized", true }, { "restore_maximized", true } } } } });
    desktop.show_window(1, ShowCommand::Minimize);
    EXPECT_FALSE(desktop.is_iconic(1));
    desktop.sim_clock().advance(99ms);
    EXPECT_FALSE(desktop.is_iconic(1));
    desktop.sim_clock().advance(1ms);
    EXPECT_TRUE(desktop.is_iconic(1));
    desktop.show_window(2, ShowCommand::Minimize);
    EXPECT_FALSE(desktop.is_iconic(2));
    desktop.show_window(3, ShowCommand::Restore);
    EXPECT_TRUE(desktop.is_zoomed(3)) << "comes back maximised";
}

TEST(ShowStates, APlacementWithoutTheMaximisedFlagRestoresToNormal)
{
    auto desktop = testing::make_sim_desktop(
        { { "windows", { { { "hwnd", 1 }, { "minimized", true }, { "restore_maximized", true } } } } });
    auto placement = *desktop.window_placement(1);
    EXPECT_EQ(placement.flags, placement_flags::kRestoreToMaximized);
    auto shown = placement;
    shown.flags = 0;
    shown.show_command = ShowCommand::ShowNoActivate;
    EXPECT_TRUE(desktop.set_window_placement(1, shown));
    EXPECT_FALSE(desktop.is_iconic(1));
    EXPECT_FALSE(desktop.is_zoomed(1));
    EXPECT_TRUE(desktop.set_window_placement(1, placement));
    EXPECT_TRUE(desktop.is_iconic(1));
    EXPECT_EQ(desktop.window_placement(1), placement) << "back as it was, flag included";
}

TEST(ShowStates, APlacementShownNormalBringsAMaximisedWindowBackIntoItsNormalPlace)
{
    auto desktop = testing::make_sim_desktop({ { "windows", { { { "hwnd", 1 }, { "maximized", true } } } } });
    auto placement = *desktop.window_placement(1);
    placement.show_command = ShowCommand::ShowNoActivate;
    placement.normal_position = Rect { 0, 165, 960, 1040 };
    EXPECT_TRUE(desktop.set_window_placement(1, placement));
    EXPECT_FALSE(desktop.is_zoomed(1));
    EXPECT_EQ(desktop.window_rect(1), (Rect { 0, 165, 960, 1040 }));
}

struct MoveCase {
    const char* rule;
    json window; // keys added to window 1, which sits at (100, 100, 900, 700)
    std::vector<Rect> landed; // where each of three moves to (10, 20, 410, 320) lands, 10 ms apart
    Rect settled; // where the window is 100 ms after the last move
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.rule;
}

class Moves : public ::testing::TestWithParam<MoveCase> { };

TEST_P(Moves, LandWhereTheWindowTakesThem)
{
    const MoveCase& c = GetParam();
    json window = { { "hwnd", 1 }, { "rect", { 100, 100, 900, 700 } } };
    window.update(c.window);
    auto desktop = testing::make_sim_desktop({ { "windows", { window } } });
    const Rect asked { 10, 20, 410, 320 };
    for (const Rect& expected : c.landed) {
        EXPECT_TRUE(desktop.set_window_pos(1, insert_after::kTop, asked, swp::kNoActivate));
        EXPECT_EQ(desktop.window_rect(1), expected);
        desktop.sim_clock().advance(10ms);
    }
    desktop.sim_clock().advance(100ms);
    EXPECT_EQ(desktop.window_rect(1), c.settled);
    const auto calls = desktop.snapshot().window_calls;
    ASSERT_EQ(calls.size(), c.landed.size()) << "every move is recorded";
    EXPECT_EQ(calls.back().rect, asked);
    EXPECT_EQ(calls.back().at, TimePoint(20ms));
}

const MoveCase kMoveCases[] = {
    { "lands where asked", json::object(), { { 10, 20, 410, 320 }, { 10, 20, 410, 320 }, { 10, 20, 410, 320 } },
        { 10, 20, 410, 320 } },
    { "keeps its minimum size", { { "min_size", { 500, 250 } } },
        { { 10, 20, 510, 320 }, { 10, 20, 510, 320 }, { 10, 20, 510, 320 } }, { 10, 20, 510, 320 } },
    { "lands off once, then where asked", { { "lands_off", { { "by", { 3, -4, 5, 0 } } } } },
        { { 13, 16, 415, 320 }, { 10, 20, 410, 320 }, { 10, 20, 410, 320 } }, { 10, 20, 410, 320 } },
    { "lands off while it has moves left", { { "lands_off", { { "by", { 3, 0, 3, 0 } }, { "times", 5 } } } },
        { { 13, 20, 413, 320 }, { 13, 20, 413, 320 }, { 13, 20, 413, 320 } }, { 13, 20, 413, 320 } },
    { "lands off and settles late",
        { { "lands_off", { { "by", { 0, 9, 0, 9 } }, { "times", 5 }, { "settles_after_ms", 15 } } } },
        { { 10, 29, 410, 329 }, { 10, 29, 410, 329 }, { 10, 29, 410, 329 } }, { 10, 20, 410, 320 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, Moves, ::testing::ValuesIn(kMoveCases));

TEST(Moves, AWindowThatLandedOffSettlesOnItsOwn)
{
    auto desktop = testing::make_sim_desktop({ { "windows",
        { { { "hwnd", 1 }, { "lands_off", { { "by", { 5, 5, 5, 5 } }, { "settles_after_ms", 40 } } } } } } });
    desktop.set_window_pos(1, insert_after::kTop, Rect { 0, 0, 300, 200 }, swp::kNoZOrder);
    desktop.sim_clock().advance(39ms);
    EXPECT_EQ(desktop.window_rect(1), (Rect { 5, 5, 305, 205 }));
    desktop.sim_clock().advance(1ms);
    EXPECT_EQ(desktop.window_rect(1), (Rect { 0, 0, 300, 200 }));
}

TEST(Pointer, TheLeftButtonShowsInTheHighBit)
{
    auto desktop = testing::make_sim_desktop({ { "pointer_down", true } });
    EXPECT_EQ(desktop.async_key_state(vk::kLeftButton), 0x8000);
    EXPECT_EQ(desktop.async_key_state(0x02), 0) << "the right button";
    desktop.mutate([](SimWorld& world) { world.pointer_down = false; });
    EXPECT_EQ(desktop.async_key_state(vk::kLeftButton), 0);
}

TEST(Layering, AttributesNeedTheLayeredStyle)
{
    auto desktop = testing::make_sim_desktop(
        { { "windows", { { { "hwnd", 1 } }, { { "hwnd", 2 }, { "layered", "updated" } } } } });
    const LayeredAttributes clear { 0, 0, lwa::kAlpha };
    EXPECT_FALSE(desktop.set_layered_attributes(1, clear));
    EXPECT_TRUE(desktop.set_window_ex_style(1, ex_style::kLayered));
    EXPECT_FALSE(desktop.layered_attributes(1)) << "never set";
    EXPECT_TRUE(desktop.set_layered_attributes(1, clear));
    EXPECT_EQ(desktop.layered_attributes(1), clear);
    EXPECT_TRUE(desktop.set_window_ex_style(1, 0));
    EXPECT_FALSE(desktop.layered_attributes(1));
    EXPECT_FALSE(desktop.layered_attributes(2)) << "drawn with UpdateLayeredWindow";
}

TEST(Messages, PostedRequestsAndSentQuestions)
{
    auto desktop = testing::make_sim_desktop({ { "windows",
        { { { "hwnd", 1 }, { "icon_big", 50 }, { "children", { { { "hwnd", 10 } } } } },
            { { "hwnd", 2 }, { "hung", true } }, { { "hwnd", 3 }, { "reply_delay_ms", 40 } } } } });
    EXPECT_EQ(desktop.send_message_timeout(1, msg::kGetIcon, msg::kIconBig, 0, smto::kAbortIfHung, 30ms), 50);
    EXPECT_FALSE(desktop.send_message_timeout(2, msg::kNull, 0, 0, smto::kAbortIfHung, 50ms));
    const auto before = desktop.clock().now();
    EXPECT_FALSE(desktop.send_message_timeout(3, msg::kNull, 0, 0, smto::kAbortIfHung, 30ms));
    EXPECT_EQ(desktop.clock().now() - before, 30ms) << "waited for the timeout";
    EXPECT_TRUE(desktop.send_message_timeout(3, msg::kNull, 0, 0, smto::kAbortIfHung, 50ms));

    EXPECT_TRUE(desktop.post_message(2, msg::kClose, 0, 0));
    EXPECT_TRUE(desktop.is_window(2)) << "a hung window leaves it in its queue";
    EXPECT_TRUE(desktop.post_message(1, msg::kClose, 0, 0));
    EXPECT_FALSE(desktop.is_window(1));
    EXPECT_FALSE(desktop.is_window(10)) << "children go with it";
}

TEST(Timeline, OpensAndClosesWindowsOnTime)
{
    auto desktop = testing::make_sim_desktop(
        { { "windows", { { { "hwnd", 1 }, { "ex_style", { "WS_EX_TOPMOST" } } }, { { "hwnd", 2 } } } },
            { "timeline",
                { { { "at_ms", 100 }, { "open", { { "hwnd", 3 } } } }, { { "at_ms", 200 }, { "close", 2 } } } } });
    EXPECT_EQ(desktop.enum_windows(), (std::vector<WindowHandle> { 1, 2 }));
    desktop.sim_clock().advance(100ms);
    EXPECT_EQ(desktop.enum_windows(), (std::vector<WindowHandle> { 1, 3, 2 })) << "in front of the normal band";
    desktop.sim_clock().advance(100ms);
    EXPECT_EQ(desktop.enum_windows(), (std::vector<WindowHandle> { 1, 3 }));
}

TEST(Timeline, ScenarioErrorsNameTheStep)
{
    auto world = parse_scenario({ { "windows", { { { "hwnd", 1 } } } },
        { "timeline", { { { "at_ms", 5 }, { "open", { { "hwnd", 1 } } } } } } });
    ASSERT_FALSE(world);
    EXPECT_NE(world.error().find("timeline[0].open"), std::string::npos) << world.error();
    world = parse_scenario({ { "timeline", { { { "at_ms", 5 } }, { { "at_ms", 4 } } } } });
    ASSERT_FALSE(world);
    EXPECT_NE(world.error().find("timeline[1]"), std::string::npos) << world.error();
}

} // namespace
} // namespace nimbradock::os::sim
