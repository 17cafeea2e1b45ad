#include <gtest/gtest.h>

#include "../window_model/sim_fixture.h"
#include "app/command_bindings.h"

namespace nimbradock {
namespace {

// The core binds every row of the table that is its own, and the simulated desktop's rows where
// it drives one; the shell's rows wait for a shell, and a missing body is never silent.
TEST(CommandBindings, TheCoreBindsItsOwnRowsAndTheSimulatedDesktopsAndLeavesTheShells)
{
    auto desktop = testing::make_sim_desktop(nlohmann::json::object());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app(desktop, events, executor);
    Dispatcher dispatcher(executor);
    bind_all_commands(dispatcher, app);

    for (const CommandEntry& command : command_table()) {
        const bool bound = dispatcher.is_bound(command.name);
        EXPECT_EQ(bound, command.bound_by != BoundBy::Shell) << command.name;
        EXPECT_EQ(command.needs.empty(), command.bound_by == BoundBy::Core)
            << command.name << ": a row the core does not bind says what it needs";
    }
}

TEST(CommandBindings, TheSimulatedDesktopsRowsAreBoundOnlyOnASimulatedDesktop)
{
    auto desktop = testing::make_sim_desktop(nlohmann::json::object());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app(desktop, events, executor);
    Dispatcher dispatcher(executor);
    bind_all_commands(dispatcher, app);
    EXPECT_TRUE(dispatcher.is_bound("sim:drag_window"));

    // Where nobody bound them, they answer what they need.
    Dispatcher bare(executor);
    const CommandResult result = bare.call("sim:drag_window", { { "hwnd", 1 }, { "by", Json::array({ 0, 0, 0, 0 }) } });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "sim:drag_window needs a simulated desktop");
}

} // namespace
} // namespace nimbradock
