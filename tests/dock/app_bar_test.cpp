// The screen reservation of the dock's strip on a simulated 1920 x 1080 monitor with a taskbar
// along the bottom 40 pixels.

#include <thread>

#include <gtest/gtest.h>

#include "app/dock_lifecycle.h"
#include "dock/app_bar.h"
#include "dock/app_bar_list.h"
#include "dock/dock_startup.h"
#include "fake_dock_window.h"
#include "placement_fixture.h"

namespace nimbradock {
namespace {

using nlohmann::json;
using os::sim::SimAppBarCall;
using testing::dock_scenario;
using testing::kDock;
using testing::PlacementTest;

std::vector<os::sim::SimAppBarMessage> set_pos_messages(const os::sim::SimWorld& world)
{
    std::vector<os::sim::SimAppBarMessage> found;
    for (const auto& message : world.app_bar_messages) {
        if (message.call == SimAppBarCall::SetPos)
            found.push_back(message);
    }
    return found;
}

struct ReserveCase {
    const char* position;
    json taskbar;
    os::AppBarEdge edge;
    os::Rect strip;
    os::Rect work_after;
};

void PrintTo(const ReserveCase& c, std::ostream* out)
{
    *out << c.position << " with taskbar " << c.taskbar.dump();
}

class Reservation : public PlacementTest, public ::testing::WithParamInterface<ReserveCase> { };

TEST_P(Reservation, ReservesTheStripAlongTheEdgeAndFitsTheDockOverIt)
{
    const ReserveCase& c = GetParam();
    load(dock_scenario({ { "taskbar", c.taskbar } }));
    place_dock_at_startup(app->dock, kDock);
    EXPECT_EQ(
        call("set_dock_appbar", json { { "enabled", true }, { "position", c.position } }.dump().c_str()), nullptr);

    const auto world = desktop->snapshot();
    ASSERT_EQ(world.app_bar_messages.size(), 2u);
    EXPECT_EQ(world.app_bar_messages[0].call, SimAppBarCall::New);
    EXPECT_EQ(world.app_bar_messages[1].call, SimAppBarCall::SetPos);
    EXPECT_EQ(world.app_bar_messages[1].edge, c.edge);
    EXPECT_EQ(world.app_bar_messages[1].rect, c.strip);
    EXPECT_EQ(work_area(), c.work_after) << "the work area was waited for";
    EXPECT_EQ(list_file_text(), "100");
    const auto record = app->dock.state.app_bar.get();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->rect, c.strip);
    // The dock window was moved by the refit: over the work area and its own strip.
    app->background.wait_all();
    os::Rect expected_window = c.work_after;
    switch (c.edge) {
    case os::AppBarEdge::Top:
        expected_window.top = c.strip.top;
        break;
    case os::AppBarEdge::Bottom:
        expected_window.bottom = c.strip.bottom;
        break;
    case os::AppBarEdge::Left:
        expected_window.left = c.strip.left;
        break;
    case os::AppBarEdge::Right:
        expected_window.right = c.strip.right;
        break;
    }
    EXPECT_EQ(window().rect, expected_window);
}

const json kBottomTaskbar = { { "edge", "bottom" }, { "rect", { 0, 1040, 1920, 1080 } } };
const json kHiddenBottomTaskbar = { { "edge", "bottom" }, { "rect", { 0, 1040, 1920, 1080 } }, { "auto_hide", true } };
const json kTopTaskbar = { { "edge", "top" }, { "rect", { 0, 0, 1920, 40 } } };

INSTANTIATE_TEST_SUITE_P(Edges, Reservation,
    ::testing::Values(
        ReserveCase { "top", kBottomTaskbar, os::AppBarEdge::Top, { 0, 0, 1920, 165 }, { 0, 165, 1920, 1040 } },
        ReserveCase { "bottom", kBottomTaskbar, os::AppBarEdge::Bottom, { 0, 875, 1920, 1040 }, { 0, 0, 1920, 875 } },
        ReserveCase {
            "bottom", kHiddenBottomTaskbar, os::AppBarEdge::Bottom, { 0, 915, 1920, 1080 }, { 0, 0, 1920, 915 } },
        ReserveCase { "top", kTopTaskbar, os::AppBarEdge::Top, { 0, 40, 1920, 205 }, { 0, 205, 1920, 1080 } },
        ReserveCase { "left", kBottomTaskbar, os::AppBarEdge::Left, { 0, 0, 200, 1080 }, { 200, 0, 1920, 1040 } },
        ReserveCase { "right", kBottomTaskbar, os::AppBarEdge::Right, { 1720, 0, 1920, 1080 }, { 0, 0, 1720, 1040 } }));

TEST_F(PlacementTest, AnUnchangedReservationIsNotNegotiatedAgain)
{
    load(dock_scenario());
    call("set_dock_appbar", R"({"enabled":true})");
    call("set_dock_appbar", R"({"enabled":true,"position":"top"})");
    call("set_dock_position", R"({"position":"top"})");
    EXPECT_EQ(app_bar_calls(SimAppBarCall::SetPos), 1);

    // While reservations are on, every placement re-requests: a thickness change moves it.
    call("set_dock_position", R"({"position":"top","barSize":200})");
    const auto moves = set_pos_messages(desktop->snapshot());
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].rect, (os::Rect { 0, 0, 1920, 200 }));
    EXPECT_EQ(app_bar_calls(SimAppBarCall::New), 1);

    desktop->mutate([](os::sim::SimWorld& world) { world.find(kDock)->dpi = 144; });
    on_dock_scale_changed(app->dock);
    EXPECT_EQ(set_pos_messages(desktop->snapshot()).back().rect, (os::Rect { 0, 0, 1920, 248 }));
}

TEST_F(PlacementTest, WithReservationsOffNothingIsReserved)
{
    load(dock_scenario());
    call("set_dock_position", R"({"position":"bottom"})");
    call("set_dock_expanded", R"({"expanded":true})");
    EXPECT_TRUE(desktop->snapshot().app_bar_messages.empty());
    EXPECT_FALSE(list_file_text());
}

TEST_F(PlacementTest, TwoQuickRequestsNegotiateOnlyTheLatest)
{
    load(dock_scenario());
    app->dock.state.app_bar_enabled = true;
    desktop->hold(os::sim::SimDesktop::Calls::AppBarMessages);
    std::thread first([&] { request_app_bar(app->dock, kDock, DockPosition::Top, 165); });
    desktop->wait_for_held_callers(os::sim::SimDesktop::Calls::AppBarMessages, 1);
    // The first request's thread holds the worker lock: these only leave their request.
    request_app_bar(app->dock, kDock, DockPosition::Left, 200);
    request_app_bar(app->dock, kDock, DockPosition::Right, 200);
    desktop->release(os::sim::SimDesktop::Calls::AppBarMessages);
    first.join();

    const auto moves = set_pos_messages(desktop->snapshot());
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].edge, os::AppBarEdge::Top);
    EXPECT_EQ(moves[1].edge, os::AppBarEdge::Right);
    EXPECT_EQ(app->dock.state.app_bar.get()->edge, DockPosition::Right);
    EXPECT_FALSE(app->dock.state.pending_app_bar.has_value());
}

TEST_F(PlacementTest, ReleasingTwiceRemovesTheReservationOnce)
{
    load(dock_scenario());
    call("set_dock_appbar", R"({"enabled":true})");
    ASSERT_EQ(work_area(), (os::Rect { 0, 165, 1920, 1040 }));
    call("set_dock_appbar", R"({"enabled":false})");
    release_app_bar(app->dock);
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 1);
    EXPECT_FALSE(app->dock.state.app_bar.get());
    EXPECT_FALSE(app->dock.state.app_bar_enabled.load());
    EXPECT_EQ(work_area(), (os::Rect { 0, 0, 1920, 1040 })) << "the release was waited for";
    EXPECT_FALSE(std::filesystem::exists(list_file())) << "an empty list deletes the file";
}

TEST_F(PlacementTest, CloseManagerReleasesTheReservationBeforeTheWindowCloses)
{
    testing::FakeDockWindow shell;
    bool reserved_at_close = true;
    load(dock_scenario());
    shell.on_close = [&] { reserved_at_close = app->dock.state.app_bar.get().has_value(); };
    app->dock.window_control = &shell;
    call("set_dock_appbar", R"({"enabled":true})");
    EXPECT_EQ(call("close_manager"), nullptr);
    EXPECT_FALSE(reserved_at_close);
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 1);
    release_app_bar(app->dock); // the end of the run loop finds nothing left
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 1);
}

TEST_F(PlacementTest, TheLifecyclePlacesTheDockAndReleasesTheReservation)
{
    load(dock_scenario());
    DockLifecycle lifecycle(*app);
    lifecycle.before_dock_shown(kDock);
    EXPECT_EQ(window().rect, (os::Rect { 0, 0, 1920, 1040 }));
    EXPECT_EQ(region_box().box, (os::Rect { 0, 0, 1920, 165 }));
    call("set_dock_appbar", R"({"enabled":true})");
    desktop->mutate([](os::sim::SimWorld& world) { world.find(kDock)->dpi = 120; });
    lifecycle.dock_scale_changed();
    EXPECT_EQ(set_pos_messages(desktop->snapshot()).back().rect, (os::Rect { 0, 0, 1920, 206 }));
    lifecycle.way_out();
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 1);
}

TEST_F(PlacementTest, AReservationLeftBehindByAnEarlierRunIsRemovedWhenTheNextIsCreated)
{
    constexpr os::WindowHandle kGone = 555;
    constexpr os::WindowHandle kOtherDock = 300;
    load(dock_scenario({ { "app_bars", { { { "hwnd", kGone }, { "edge", "top" }, { "rect", { 0, 0, 1920, 165 } } } } },
        { "windows", { { { "hwnd", kOtherDock }, { "title", "NimbraDock" }, { "pid", 77 } } } } }));
    write_list_file("555\n300");
    call("set_dock_appbar", R"({"enabled":true,"position":"left"})");

    const auto world = desktop->snapshot();
    ASSERT_GE(world.app_bar_messages.size(), 2u);
    EXPECT_EQ(world.app_bar_messages[0].call, SimAppBarCall::Remove);
    EXPECT_EQ(world.app_bar_messages[0].window, kGone);
    EXPECT_EQ(world.app_bar_messages[1].call, SimAppBarCall::New);
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove, kOtherDock), 0) << "a live window keeps its reservation";
    EXPECT_EQ(list_file_text(), "300\n100");
    EXPECT_FALSE(world.app_bars.contains(kGone));
}

TEST_F(PlacementTest, AReservationOfAnotherWindowIsGivenUpFirst)
{
    constexpr os::WindowHandle kSecond = 300;
    load(dock_scenario({ { "windows",
        { { { "hwnd", kSecond },
            {
                "title",
                "Second",
            },
            { "pid", 1 } } } } }));
    call("set_dock_appbar", R"({"enabled":true})");
    request_app_bar(app->dock, kSecond, DockPosition::Top, 165);
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove, kDock), 1);
    EXPECT_EQ(app_bar_calls(SimAppBarCall::New, kSecond), 1);
    EXPECT_EQ(list_file_text(), "300");
    EXPECT_EQ(app->dock.state.app_bar.get()->window, kSecond);
}

TEST_F(PlacementTest, MovingToAnotherEdgeWaitsUntilTheOldStripIsReleased)
{
    // The shell takes new strips quickly but gives old ones back slowly.
    load(dock_scenario({ { "app_bar_delay_ms", 8 }, { "app_bar_release_delay_ms", 240 } }));
    call("set_dock_appbar", R"({"enabled":true})");
    app->background.wait_all();
    const int reads_before = desktop->monitor_info_reads();
    call("set_dock_position", R"({"position":"left"})");
    // Only the worker's wait moves the clock while it waits: about 240 ms of 8 ms steps.
    EXPECT_GE(desktop->monitor_info_reads() - reads_before, 240 / 8);
    app->background.wait_all();
    EXPECT_EQ(work_area(), (os::Rect { 200, 0, 1920, 1040 }));
    EXPECT_EQ(window().rect, (os::Rect { 0, 0, 1920, 1040 }));
}

TEST_F(PlacementTest, AWorkAreaThatNeverChangesEndsTheWaitAfterSixtyReads)
{
    load(dock_scenario({ { "app_bars_shrink_work_area", false } }));
    const int reads_before = desktop->monitor_info_reads();
    const os::TimePoint start = desktop->clock().now();
    call("set_dock_appbar", R"({"enabled":true})");
    EXPECT_GE(desktop->monitor_info_reads() - reads_before, 60);
    EXPECT_GE(desktop->clock().now() - start, 59 * std::chrono::milliseconds(8));
    EXPECT_TRUE(app->dock.state.app_bar.get()) << "the work goes on";
}

TEST_F(PlacementTest, DisablingWhileTheWorkerWaitsRemovesTheNewReservation)
{
    load(dock_scenario());
    desktop->hold(os::sim::SimDesktop::Calls::AppBarMessages);
    std::thread enabling([&] { call("set_dock_appbar", R"({"enabled":true})"); });
    desktop->wait_for_held_callers(os::sim::SimDesktop::Calls::AppBarMessages, 1);
    release_app_bar(app->dock); // the worker holds the lock and nothing is reserved yet
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 0);
    desktop->release(os::sim::SimDesktop::Calls::AppBarMessages);
    enabling.join();

    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 1);
    EXPECT_FALSE(app->dock.state.app_bar.get());
    EXPECT_FALSE(std::filesystem::exists(list_file()));
}

TEST_F(PlacementTest, AMonitorThatCannotBeReadSkipsTheRequest)
{
    load(dock_scenario({ { "monitors", { { { "rect", { 0, 0, 1920, 1080 } }, { "info_fails", true } } } } }));
    call("set_dock_appbar", R"({"enabled":true})");
    EXPECT_TRUE(desktop->snapshot().app_bar_messages.empty());
    EXPECT_FALSE(app->dock.state.app_bar.get());
}

TEST_F(PlacementTest, WithoutATemporaryDirectoryTheReservationStillWorks)
{
    load(dock_scenario({ { "temp_directory", "/nonexistent/nimbradock-test" } }));
    call("set_dock_appbar", R"({"enabled":true})");
    EXPECT_TRUE(app->dock.state.app_bar.get());
    release_app_bar(app->dock);
    EXPECT_EQ(app_bar_calls(SimAppBarCall::Remove), 1);
}

// Desktop icons on a 75 x 100 grid: two under a top strip, one below it.
json desktop_with_icons()
{
    return dock_scenario({ { "folder_view",
        { { "spacing", { 75, 100 } },
            { "icons",
                { { { "name", "Recycle Bin" }, { "position", { 0, 0 } } },
                    { { "name", "Notes" }, { "position", { 0, 100 } } },
                    { { "name", "Photos" }, { "position", { 0, 200 } } } } } } } });
}

TEST_F(PlacementTest, AReservationMovesDesktopIconsOutFromUnderTheStrip)
{
    load(desktop_with_icons());
    place_dock_at_startup(app->dock, kDock);
    call("set_dock_appbar", R"({"enabled":true})");
    app->background.wait_all();
    const auto world = desktop->snapshot();
    ASSERT_EQ(world.icon_moves.size(), 2u);
    EXPECT_EQ(world.icon_moves[0].name, "Recycle Bin");
    EXPECT_EQ(world.icon_moves[0].position, (os::Point { 0, 300 }));
    EXPECT_EQ(world.icon_moves[1].name, "Notes");
    EXPECT_EQ(world.icon_moves[1].position, (os::Point { 0, 400 }));
    EXPECT_FALSE(app->dock.state.desktop_icon_job.load());
}

TEST_F(PlacementTest, TwoQuickAppBarChangesStartOneIconJob)
{
    load(desktop_with_icons());
    place_dock_at_startup(app->dock, kDock);
    desktop->hold(os::sim::SimDesktop::Calls::FolderView);
    call("set_dock_appbar", R"({"enabled":true})");
    desktop->wait_for_held_callers(os::sim::SimDesktop::Calls::FolderView, 1);
    call("set_dock_position", R"({"position":"left"})");
    EXPECT_EQ(app_bar_calls(SimAppBarCall::SetPos), 2) << "the reservation did move";
    desktop->release(os::sim::SimDesktop::Calls::FolderView);
    app->background.wait_all();
    EXPECT_EQ(desktop->snapshot().folder_view_opens, 1);

    // Once the job has ended, the next change starts one again.
    call("set_dock_position", R"({"position":"bottom"})");
    app->background.wait_all();
    EXPECT_EQ(desktop->snapshot().folder_view_opens, 2);
}

struct ListCase {
    const char* text;
    std::vector<os::WindowHandle> handles;
};

TEST(AppBarList, ReadsOneSignedIntegerALineAndSkipsTheRest)
{
    const ListCase cases[] = {
        { "\nabc\n 123 ", { 123 } },
        { "5\r\n-7\r\n", { 5, -7 } },
        { "\t42\t\n\n\n", { 42 } },
        { "12abc\n1.5\n+3\n- 4\n99999999999999999999\n0x10", {} },
        { "9223372036854775807\n-9223372036854775808", { INT64_MAX, INT64_MIN } },
        { "", {} },
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(parse_app_bar_list(c.text), c.handles) << json(c.text).dump();
}

TEST(AppBarList, IsWrittenWithoutANewlineAfterTheLast)
{
    EXPECT_EQ(format_app_bar_list({ 1, -2, 3 }), "1\n-2\n3");
    EXPECT_EQ(format_app_bar_list({}), "");
}

TEST_F(PlacementTest, TheListFileIsReadFromTheTemporaryDirectory)
{
    load(dock_scenario());
    EXPECT_TRUE(read_app_bar_list(*desktop).empty()) << "a missing file is an empty list";
    write_list_file("\nabc\n 123 ");
    EXPECT_EQ(read_app_bar_list(*desktop), (std::vector<os::WindowHandle> { 123 }));
    write_app_bar_list(*desktop, { 7, 8 });
    EXPECT_EQ(list_file_text(), "7\n8");
    write_app_bar_list(*desktop, {});
    EXPECT_FALSE(std::filesystem::exists(list_file()));
}

} // namespace
} // namespace nimbradock
