#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "../window_model/sim_fixture.h"
#include "app/command_bindings.h"

namespace nimbradock {
namespace {

using nlohmann::json;

// A dispatcher over an empty simulated desktop whose test bodies echo what they decoded.
class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest()
        : desktop(testing::make_sim_desktop(json::object()))
        , app(desktop, events, executor)
        , dispatcher(executor)
    {
        bind_all_commands(dispatcher, app);
        dispatcher.bind("set_dock_covered_by_fullscreen", [](const Args& args) -> CommandResult {
            return Json { { "covered", args.boolean("covered") },
                { "target", args.optional_handle("targetHwnd").value_or(0) } };
        });
        dispatcher.bind("set_dock_toast_rect", [](const Args& args) -> CommandResult {
            auto rect = args.optional_rect("rect");
            return rect ? Json { rect->left, rect->top, rect->right, rect->bottom } : Json(nullptr);
        });
        dispatcher.bind("set_dock_position", [](const Args& args) -> CommandResult {
            return Json { { "position", std::string(to_string(args.position("position"))) },
                { "barSize", args.optional_integer("barSize").value_or(-1) } };
        });
        dispatcher.bind(
            "get_window_z_order", [](const Args& args) -> CommandResult { return Json(args.handles("hwnds")); });
        dispatcher.bind("expand_windows_to_work_area", [](const Args& args) -> CommandResult {
            Json slots = Json::array();
            for (const TileSlot& slot : args.tile_slots("slots"))
                slots.push_back(to_json(slot));
            return slots;
        });
    }

    os::sim::SimDesktop desktop;
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app;
    Dispatcher dispatcher;
};

struct DecodeCase {
    const char* what;
    const char* command;
    const char* args;
    const char* result; // the JSON answer, or nullptr when an error is expected
    const char* error_part = ""; // a fragment the error text must hold
};

TEST_F(DispatcherTest, DecodesArgumentsByTheTable)
{
    const DecodeCase cases[] = {
        { "negative handle decodes", "set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":-42})",
            R"({"covered":true,"target":-42})" },
        { "null optional handle reads as 0", "set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":null})",
            R"({"covered":true,"target":0})" },
        { "missing optional handle reads as 0", "set_dock_covered_by_fullscreen", R"({"covered":false})",
            R"({"covered":false,"target":0})" },
        { "largest signed handle", "set_dock_covered_by_fullscreen",
            R"({"covered":true,"targetHwnd":9223372036854775807})",
            R"({"covered":true,"target":9223372036854775807})" },
        { "fractional handle", "set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":1.5})", nullptr,
            "`targetHwnd` for command `set_dock_covered_by_fullscreen`" },
        { "unsigned handle above the signed range", "set_dock_covered_by_fullscreen",
            R"({"covered":true,"targetHwnd":9223372036854775808})", nullptr, "`targetHwnd`" },
        { "handle as text", "set_dock_covered_by_fullscreen", R"({"covered":true,"targetHwnd":"12"})", nullptr,
            "`targetHwnd`" },
        { "bool as number", "set_dock_covered_by_fullscreen", R"({"covered":1})", nullptr, "`covered`" },
        { "missing required key", "set_dock_covered_by_fullscreen", R"({})", nullptr, "`covered`" },
        { "keys are case-sensitive", "set_dock_covered_by_fullscreen", R"({"Covered":true})", nullptr, "`covered`" },
        { "extra keys are ignored", "set_dock_covered_by_fullscreen", R"({"covered":true,"extra":[1,2]})",
            R"({"covered":true,"target":0})" },
        { "rect of four", "set_dock_toast_rect", R"({"rect":[1,2,3,4]})", "[1,2,3,4]" },
        { "rect of three", "set_dock_toast_rect", R"({"rect":[1,2,3]})", nullptr,
            "`rect` for command `set_dock_toast_rect`" },
        { "rect with a fraction", "set_dock_toast_rect", R"({"rect":[1,2,3,4.5]})", nullptr, "`rect`" },
        { "null rect clears", "set_dock_toast_rect", R"({"rect":null})", "null" },
        { "position and size", "set_dock_position", R"({"position":"left","barSize":200})",
            R"({"position":"left","barSize":200})" },
        { "size left out", "set_dock_position", R"({"position":"bottom"})", R"({"position":"bottom","barSize":-1})" },
        { "position outside the four", "set_dock_position", R"({"position":"middle"})", nullptr,
            "`position` for command `set_dock_position`" },
        { "position in another case", "set_dock_position", R"({"position":"Top"})", nullptr, "`position`" },
        { "largest 32-bit int", "set_dock_position", R"({"position":"top","barSize":2147483647})",
            R"({"position":"top","barSize":2147483647})" },
        { "int above 32 bits", "set_dock_position", R"({"position":"top","barSize":2147483648})", nullptr,
            "`barSize`" },
        { "smallest 32-bit int", "set_dock_position", R"({"position":"top","barSize":-2147483648})",
            R"({"position":"top","barSize":-2147483648})" },
        { "int below 32 bits", "set_dock_position", R"({"position":"top","barSize":-2147483649})", nullptr,
            "`barSize`" },
        { "handles", "get_window_z_order", R"({"hwnds":[3,-1,0]})", "[3,-1,0]" },
        { "handles with a fraction", "get_window_z_order", R"({"hwnds":[3,0.5]})", nullptr, "`hwnds`" },
        { "handles not an array", "get_window_z_order", R"({"hwnds":3})", nullptr, "`hwnds`" },
        { "tile slots", "expand_windows_to_work_area",
            R"({"slots":[{"hwnd":7,"x_pct":0,"y_pct":0,"w_pct":0.5,"h_pct":1}]})",
            R"([{"hwnd":7,"x_pct":0.0,"y_pct":0.0,"w_pct":0.5,"h_pct":1.0}])" },
        { "tile slot without a key", "expand_windows_to_work_area",
            R"({"slots":[{"hwnd":7,"x_pct":0,"y_pct":0,"w_pct":0.5}]})", nullptr, "`slots`" },
        { "firebase config needs every field", "start_browser_google_auth", R"({"config":{"apiKey":"k"}})", nullptr,
            "`config`" },
        { "unknown command", "launch_rockets", R"({})", nullptr, "command launch_rockets not found" },
    };
    for (const DecodeCase& c : cases) {
        CommandResult result = dispatcher.call(c.command, json::parse(c.args));
        if (c.result) {
            ASSERT_TRUE(result) << c.what << ": " << result.error();
            EXPECT_EQ(*result, Json::parse(c.result)) << c.what;
        } else {
            ASSERT_FALSE(result) << c.what << ": " << result->dump();
            EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.what << ": " << result.error();
        }
    }
}

TEST_F(DispatcherTest, ACommandWithoutABodyDecodesItsArgumentsFirst)
{
    Dispatcher bare(executor);
    CommandResult result = bare.call("tile_windows_layout", json::parse(R"({"slots":[]})"));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("not implemented: tile_windows_layout"), std::string::npos) << result.error();
    result = bare.call("tile_windows_layout", json::parse(R"({"slots":[],"position":"up"})"));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("`position`"), std::string::npos) << result.error();
}

TEST_F(DispatcherTest, MainCommandsRunInlineWorkerCommandsDoNot)
{
    std::thread::id main_id = std::this_thread::get_id();
    std::thread::id ran_on;
    dispatcher.bind("minimize_window", [&](const Args&) -> CommandResult {
        ran_on = std::this_thread::get_id();
        return Json(true);
    });
    bool replied = false;
    dispatcher.dispatch("minimize_window", Json { { "targetHwnd", 1 } }, [&](CommandResult) { replied = true; });
    EXPECT_TRUE(replied) << "a main command answers before dispatch returns";
    EXPECT_EQ(ran_on, main_id);

    // A worker command whose body waits for a go-ahead: dispatch must return while it waits.
    std::promise<void> go;
    auto gate = go.get_future().share();
    dispatcher.bind("activate_window", [&](const Args&) -> CommandResult {
        gate.wait();
        return Json(
            std::hash<std::thread::id> {}(std::this_thread::get_id()) != std::hash<std::thread::id> {}(main_id));
    });
    std::promise<CommandResult> answer;
    dispatcher.dispatch(
        "activate_window", Json { { "targetHwnd", 1 } }, [&](CommandResult r) { answer.set_value(std::move(r)); });
    go.set_value();
    auto result = answer.get_future().get();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Json(true)) << "the worker body ran on another thread";
}

TEST_F(DispatcherTest, WorkerArgumentErrorsArriveAsynchronously)
{
    std::promise<CommandResult> answer;
    dispatcher.dispatch("capture_window_thumbnails", Json { { "hwnds", "all" } },
        [&](CommandResult r) { answer.set_value(std::move(r)); });
    auto result = answer.get_future().get();
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("`hwnds`"), std::string::npos);
}

TEST_F(DispatcherTest, BodyFailuresBecomeErrorTexts)
{
    dispatcher.bind("minimize_all_app_windows", [](const Args&) -> CommandResult { throw std::runtime_error("boom"); });
    auto result = dispatcher.call("minimize_all_app_windows", Json::object());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("boom"), std::string::npos);
}

TEST(CommandTable, NamesAreUniqueAndBindingOutsideTheTableIsRefused)
{
    std::set<std::string_view> names;
    for (const CommandEntry& command : command_table())
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
    EXPECT_EQ(names.size(), 53u);
    Executor executor;
    Dispatcher dispatcher(executor);
    EXPECT_THROW(dispatcher.bind("no_such_command", nullptr), std::logic_error);
}

} // namespace
} // namespace nimbradock
