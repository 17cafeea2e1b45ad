// One dock session driven by a fake shell as the real shells drive theirs: a window that is
// placed before it shows, background work once it shows, the shell's rows on the one dispatcher,
// and a way out that may come several times (a close, then the end of the run loop).

#include <functional>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "../dock/fake_dock_window.h"
#include "../dock/placement_fixture.h"
#include "session/dock_session.h"

namespace nimbradock::session {
namespace {

using testing::kDock;

class FakeFacilities final : public shell::ShellFacilities {
public:
    std::vector<shell::MonitorInfo> monitors() override { return {}; }
    std::expected<void, std::string> open_in_browser(const std::string&) override { return {}; }
    void exit(int code) override { exits.push_back(code); }
    std::expected<void, std::string> relaunch() override { return {}; }

    std::vector<int> exits;
};

class DockSessionTest : public ::testing::Test {
protected:
    DockSessionTest()
    {
        auto world = os::sim::parse_scenario(testing::dock_scenario());
        EXPECT_TRUE(world) << world.error();
        // A folder of this test's own for the reservation's list file: cases run side by side.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto folder = std::filesystem::path(::testing::TempDir()) / "session" / test->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        world->temp_directory = folder.string();
        desktop = std::make_unique<os::sim::SimDesktop>(std::move(*world));
    }

    int app_bar_removals() const
    {
        int count = 0;
        for (const auto& message : desktop->snapshot().app_bar_messages)
            count += message.call == os::sim::SimAppBarCall::Remove ? 1 : 0;
        return count;
    }

    std::unique_ptr<os::sim::SimDesktop> desktop;
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    std::ostringstream log;
    testing::FakeDockWindow window;
    FakeFacilities facilities;
};

TEST_F(DockSessionTest, StartsPlacesTheWindowAnswersTheShellsRowsAndEndsOnce)
{
    DockSession session(*desktop, events, Updates::None, log);
    session.bind_shell(window, facilities);
    EXPECT_EQ(session.context().dock.window_control, &window);

    session.window_ready(kDock);
    EXPECT_EQ(desktop->window_rect(kDock), (os::Rect { 0, 0, 1920, 1040 })) << "placed before it shows";
    EXPECT_EQ(desktop->window_region_box(kDock).box, (os::Rect { 0, 0, 1920, 165 }));

    EXPECT_EQ(session.dispatcher().call("shell:window_hide", Json::object()), CommandResult(Json(nullptr)));
    EXPECT_EQ(session.dispatcher().call("shell:exit", { { "code", 4 } }), CommandResult(Json(nullptr)));
    EXPECT_EQ(window.calls, std::vector<std::string> { "hide" });
    EXPECT_EQ(facilities.exits, std::vector<int> { 4 });
    EXPECT_EQ(session.dispatcher().call("shell:updater_install", Json::object()),
        CommandResult(std::unexpected(std::string("shell:updater_install needs the updater"))));

    ASSERT_TRUE(session.dispatcher().call("set_dock_appbar", { { "enabled", true } }));
    session.context().background.wait_all();
    session.end();
    session.end();
    EXPECT_EQ(app_bar_removals(), 1) << "the reservation goes once, whoever asks again";
    EXPECT_TRUE(log.str().empty()) << log.str();
}

TEST_F(DockSessionTest, GoingAwayEndsTheSessionAndLetsGoOfTheWindow)
{
    {
        DockSession session(*desktop, events, Updates::None, log);
        session.bind_shell(window, facilities);
        session.window_ready(kDock);
        ASSERT_TRUE(session.dispatcher().call("set_dock_appbar", { { "enabled", true } }));
        session.context().background.wait_all();
    }
    EXPECT_EQ(app_bar_removals(), 1);
}

TEST_F(DockSessionTest, ThePageHearsTheDesktopsChangesWhileTheSessionLasts)
{
    std::vector<Json> heard;
    CallbackEmitter recording { [&heard](std::string_view event, const Json& payload) {
        if (event == kDesktopChangedEvent)
            heard.push_back(payload);
    } };
    {
        DockSession session(*desktop, recording, Updates::None, log);
        desktop->announce(os::DesktopChange::TaskbarRestarted);
        desktop->announce(os::DesktopChange::Resumed);
    }
    desktop->announce(os::DesktopChange::Resumed);
    EXPECT_EQ(heard, (std::vector<Json> { { { "change", "taskbar-restarted" } }, { { "change", "resumed" } } }));
}

TEST(RunGuarded, AFailingStepIsWrittenDownAndGoesNoFurther)
{
    struct Case {
        std::function<void()> step;
        const char* logged;
    };
    const Case cases[] = {
        { [] { throw std::runtime_error("no monitor"); }, "nimbradock: placing the dock failed: no monitor\n" },
        { [] { throw 7; }, "nimbradock: placing the dock failed\n" },
        { [] {}, "" },
    };
    for (const Case& c : cases) {
        std::ostringstream log;
        run_guarded(log, "placing the dock", c.step);
        EXPECT_EQ(log.str(), c.logged);
    }
}

TEST_F(DockSessionTest, AStepAfterTheEndFindsNothingToDoAndTheSessionStillEnds)
{
    DockSession session(*desktop, events, Updates::None, log);
    session.bind_shell(window, facilities);
    session.window_ready(kDock);
    session.end();
    // A scale change that arrives while the window goes, and a close after the end of the loop.
    session.scale_changed();
    session.end();
    EXPECT_TRUE(log.str().empty()) << log.str();
}

TEST_F(DockSessionTest, TheUpdaterIsOfferedWhenTheShellAsksForIt)
{
    DockSession session(*desktop, events, Updates::Offered, log);
    const CommandResult checked = session.dispatcher().call("shell:updater_check", { { "timeoutMs", 0 } });
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find("timeoutMs"), std::string::npos) << "the row is bound: " << checked.error();
}

} // namespace
} // namespace nimbradock::session
