#include <algorithm>

#include <gtest/gtest.h>

#include "../window_model/sim_fixture.h"
#include "app/command_bindings.h"

namespace nimbradock {
namespace {

bool still_to_build(std::string_view name)
{
    return std::ranges::find(kCommandsStillToBuild, name) != kCommandsStillToBuild.end();
}

// Every command of the table either has its body or is named as still to be built, never both:
// a command that lands must leave the list, and a new entry of the table must come with a body
// or join the list.
TEST(CommandBindings, EveryCommandIsBoundOrNamedAsStillToBuild)
{
    auto desktop = testing::make_sim_desktop(nlohmann::json::object());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app(desktop, events, executor);
    Dispatcher dispatcher(executor);
    bind_all_commands(dispatcher, app);

    for (const CommandEntry& command : command_table()) {
        const bool bound = dispatcher.is_bound(command.name);
        EXPECT_NE(bound, still_to_build(command.name))
            << command.name
            << (bound ? " is bound and also listed as still to build" : " has no body and is not listed");
    }
}

} // namespace
} // namespace nimbradock
