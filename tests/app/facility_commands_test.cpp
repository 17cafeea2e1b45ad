// The application shell's commands through the dispatcher, as the page and `invoke` reach them:
// what the command line answers without a tray or shortcut registration, the screen tools on the
// simulated desktop, and autostart's state read back after a change.

#include <gtest/gtest.h>

#include "../dock/fake_dock_window.h"
#include "../window_model/sim_fixture.h"
#include "app/command_bindings.h"

namespace nimbradock {
namespace {

// A registration that can be made to refuse a change, or to report a state other than the one
// asked for (as a policy that removes the entry would).
struct FakeAutostart : os::Autostart {
    bool registered = false;
    std::optional<std::string> fails;
    bool ignores_changes = false;

    std::expected<bool, std::string> is_registered() override
    {
        if (fails == "read")
            return std::unexpected(std::string("access denied"));
        return registered;
    }
    std::expected<void, std::string> register_program() override { return change(true); }
    std::expected<void, std::string> unregister_program() override { return change(false); }

private:
    std::expected<void, std::string> change(bool wanted)
    {
        if (fails == "change")
            return std::unexpected(std::string("the key is read-only"));
        if (!ignores_changes)
            registered = wanted;
        return {};
    }
};

class FacilityCommands : public ::testing::Test {
protected:
    explicit FacilityCommands(const nlohmann::json& scenario = nlohmann::json::object())
        : desktop(testing::make_sim_desktop(scenario))
    {
        auto owned = std::make_unique<FakeAutostart>();
        autostart = owned.get();
        app.autostart = std::move(owned);
        bind_all_commands(dispatcher, app);
    }

    CommandResult call(std::string_view name, const char* args = "{}")
    {
        return dispatcher.call(name, Json::parse(args));
    }

    os::sim::SimDesktop desktop;
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app { desktop, events, executor };
    Dispatcher dispatcher { executor };
    FakeAutostart* autostart = nullptr;
};

TEST_F(FacilityCommands, WithoutTheShellTheTrayIsNotAvailableAndShortcutsDoNotBind)
{
    EXPECT_EQ(
        call("set_tray_mode", R"({"enabled":true,"toggleLabel":"a","quitLabel":"b"})").error(), "tray not available");
    EXPECT_EQ(call("set_shortcut", R"({"action":"lock-view","shortcut":"Ctrl+KeyL"})").error(),
        "global shortcuts not available");
    EXPECT_EQ(
        call("set_shortcut", R"({"action":"lock","shortcut":"Ctrl+KeyL"})").error(), "unknown shortcut action: lock");
    EXPECT_EQ(call("set_shortcut", R"({"action":"lock-view","shortcut":null})"), Json(nullptr));
}

TEST_F(FacilityCommands, TrayModeReachesTheShellsTrayAndDockWindow)
{
    struct Tray : TrayIcon {
        bool visible = false;
        std::expected<void, std::string> set_menu(const TrayMenuLabels&) override { return {}; }
        std::expected<void, std::string> set_visible(bool wanted) override
        {
            visible = wanted;
            return {};
        }
    } tray;
    testing::FakeDockWindow dock;
    app.tray = &tray;
    app.dock.window_control = &dock;
    EXPECT_EQ(call("set_tray_mode", R"({"enabled":true})"), Json(nullptr));
    EXPECT_TRUE(tray.visible);
    EXPECT_EQ(dock.taskbar, TaskbarButton::Removed);
    EXPECT_FALSE(call("set_tray_mode", R"({"enabled":"yes"})"));
    app.dock.window_control = nullptr;
}

TEST_F(FacilityCommands, ScreenToolsInjectTheirCombinations)
{
    using enum os::KeyDirection;
    EXPECT_EQ(call("start_screen_snip"), Json(nullptr));
    EXPECT_EQ(call("start_screen_record"), Json(nullptr));
    const auto world = desktop.snapshot();
    const std::vector<os::KeyInput> expected { { 0x5B, Down }, { 0x10, Down }, { 0x53, Down }, { 0x53, Up },
        { 0x10, Up }, { 0x5B, Up }, { 0x5B, Down }, { 0x10, Down }, { 0x52, Down }, { 0x52, Up }, { 0x10, Up },
        { 0x5B, Up } };
    EXPECT_EQ(world.key_inputs, expected);
    EXPECT_TRUE(world.started_programs.empty());
}

class BlockedInput : public FacilityCommands {
protected:
    BlockedInput()
        : FacilityCommands(nlohmann::json { { "key_inputs_inserted", 0 } })
    {
    }
};

TEST_F(BlockedInput, TheSnipFallsBackToTheSnipToolAndTheRecordingFails)
{
    EXPECT_EQ(call("start_screen_snip"), Json(nullptr));
    const auto world = desktop.snapshot();
    ASSERT_EQ(world.started_programs.size(), 1U);
    EXPECT_EQ(world.started_programs[0].program, u"explorer.exe");
    EXPECT_EQ(world.started_programs[0].argument, u"ms-screenclip:");
    EXPECT_EQ(call("start_screen_record").error(), "Could not send the recording shortcut");

    desktop.mutate([](os::sim::SimWorld& w) {
        w.key_inputs_inserted = 5; // one short of six counts as not sent
        w.program_start_error = "The system cannot find the file specified.";
    });
    EXPECT_EQ(call("start_screen_snip").error(), "The system cannot find the file specified.");
    EXPECT_EQ(call("start_screen_record").error(), "Could not send the recording shortcut");
}

TEST_F(FacilityCommands, AutostartAnswersTheStateReadBack)
{
    EXPECT_EQ(call("get_autostart"), Json(false));
    EXPECT_EQ(call("set_autostart", R"({"enabled":true})"), Json(true));
    EXPECT_EQ(call("get_autostart"), Json(true));
    EXPECT_EQ(call("set_autostart", R"({"enabled":false})"), Json(false));
    EXPECT_EQ(call("get_autostart"), Json(false));

    autostart->ignores_changes = true;
    EXPECT_EQ(call("set_autostart", R"({"enabled":true})"), Json(false)) << "what the system holds, not what was asked";
    autostart->fails = "change";
    EXPECT_EQ(call("set_autostart", R"({"enabled":true})").error(), "the key is read-only");
    autostart->fails = "read";
    EXPECT_EQ(call("get_autostart").error(), "access denied");
    EXPECT_EQ(call("set_autostart", R"({"enabled":false})").error(), "access denied");
}

} // namespace
} // namespace nimbradock
