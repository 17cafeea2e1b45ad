#include <algorithm>
#include <set>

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
    std::set<std::string_view> listed;
    for (std::string_view name : kCommandsStillToBuild) {
        EXPECT_NE(find_command(name), nullptr) << name << " is listed but not in the table";
        EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
    }
}

TEST(CommandBindings, CommandsStillToBuildAnswerNotImplemented)
{
    auto desktop = testing::make_sim_desktop(nlohmann::json::object());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app(desktop, events, executor);
    Dispatcher dispatcher(executor);
    bind_all_commands(dispatcher, app);
    for (std::string_view name : kCommandsStillToBuild) {
        const CommandEntry* entry = find_command(name);
        ASSERT_NE(entry, nullptr);
        // Arguments that decode, so that the missing body is what answers.
        Json args = Json::object();
        for (const Parameter& parameter : entry->args) {
            if (parameter.presence == Presence::Optional)
                continue;
            switch (parameter.type) {
            case ArgType::Handle:
                args[std::string(parameter.key)] = 1;
                break;
            case ArgType::Handles:
                args[std::string(parameter.key)] = Json::array();
                break;
            case ArgType::Int:
                args[std::string(parameter.key)] = 1;
                break;
            case ArgType::Bool:
                args[std::string(parameter.key)] = true;
                break;
            case ArgType::Text:
                args[std::string(parameter.key)] = "x";
                break;
            case ArgType::Texts:
                args[std::string(parameter.key)] = Json::array();
                break;
            case ArgType::Position:
                args[std::string(parameter.key)] = "top";
                break;
            case ArgType::Rect:
                args[std::string(parameter.key)] = Json::array({ 0, 0, 1, 1 });
                break;
            case ArgType::TileSlots:
                args[std::string(parameter.key)] = Json::array();
                break;
            case ArgType::FirebaseConfig:
                break;
            }
        }
        const CommandResult result = dispatcher.call(name, args);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), "not implemented: " + std::string(name));
    }
}

} // namespace
} // namespace nimbradock
