#pragma once
// A simulated desktop with a dock window (handle 100, the dock's own process) and the command
// channel over it, for the dock placement tests. The list file lives in a fresh directory of
// the test's own.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/command_bindings.h"
#include "os/sim/sim_desktop.h"

namespace nimbradock::os {

inline void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

} // namespace nimbradock::os

namespace nimbradock::testing {

inline constexpr os::WindowHandle kDock = 100;

// The dock window as the shell makes it: a popup with a system menu, at some first place.
inline nlohmann::json dock_window_entry(nlohmann::json overrides = nlohmann::json::object())
{
    nlohmann::json entry = { { "hwnd", kDock }, { "title", "NimbraDock" }, { "pid", 1 },
        { "style", { "WS_POPUP", "WS_SYSMENU" } }, { "rect", { 0, 0, 1280, 165 } } };
    if (overrides.is_object())
        entry.update(overrides);
    return entry;
}

// `top` keys go into the scenario; "windows" there come after the dock window (below it).
inline nlohmann::json dock_scenario(
    nlohmann::json top = nlohmann::json::object(), nlohmann::json dock = nlohmann::json::object())
{
    nlohmann::json scenario = { { "windows", nlohmann::json::array({ dock_window_entry(dock) }) } };
    if (!top.is_object())
        return scenario;
    for (const auto& [key, value] : top.items()) {
        if (key == "windows") {
            for (const auto& window : value)
                scenario["windows"].push_back(window);
        } else {
            scenario[key] = value;
        }
    }
    return scenario;
}

class PlacementTest : public ::testing::Test {
protected:
    ~PlacementTest() override
    {
        if (app)
            app->background.wait_all();
    }

    // Builds the desktop from `scenario` (see dock_scenario) with the dock window as the window
    // the commands act on.
    void load(const nlohmann::json& scenario)
    {
        auto world = os::sim::parse_scenario(scenario);
        ASSERT_TRUE(world) << world.error();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        temp_dir = std::filesystem::path(::testing::TempDir()) / "placement"
            / (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(temp_dir);
        std::filesystem::create_directories(temp_dir);
        if (!world->temp_directory)
            world->temp_directory = temp_dir.string();
        desktop = std::make_unique<os::sim::SimDesktop>(std::move(*world));
        app = std::make_unique<AppContext>(*desktop, events, executor);
        set_dock_window(kDock);
        dispatcher = std::make_unique<Dispatcher>(executor);
        bind_all_commands(*dispatcher, *app);
    }

    // Names the window the dock commands act on, as the shell or `invoke --dock-window` does.
    void set_dock_window(os::WindowHandle window)
    {
        app->dock.state.update([window](DockPlacement& p) { p.window = window; });
    }

    DockPlacement placement() const { return app->dock.state.placement(); }

    Json call(std::string_view command, const char* args = "{}")
    {
        CommandResult result = dispatcher->call(command, Json::parse(args));
        EXPECT_TRUE(result) << command << ": " << result.error();
        return result.value_or(Json("failed"));
    }

    os::sim::SimWindow window(os::WindowHandle handle = kDock) const
    {
        const auto world = desktop->snapshot();
        const auto* found = world.find(handle);
        return found ? *found : os::sim::SimWindow {};
    }

    os::RegionBox region_box(os::WindowHandle handle = kDock) const { return desktop->window_region_box(handle); }

    std::vector<os::WindowHandle> z_order() { return desktop->enum_windows(); }

    std::filesystem::path list_file() const { return temp_dir / "nimbraos-dock-appbars.txt"; }

    std::optional<std::string> list_file_text() const
    {
        std::ifstream file(list_file(), std::ios::binary);
        if (!file)
            return std::nullopt;
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void write_list_file(const std::string& text) const { std::ofstream(list_file(), std::ios::binary) << text; }

    int app_bar_calls(os::sim::SimAppBarCall call, os::WindowHandle handle = kDock) const
    {
        int count = 0;
        for (const auto& message : desktop->snapshot().app_bar_messages)
            count += message.call == call && message.window == handle ? 1 : 0;
        return count;
    }

    os::Rect work_area() { return desktop->monitor_info(desktop->monitor_from_window(kDock))->work; }

    std::filesystem::path temp_dir;
    std::unique_ptr<os::sim::SimDesktop> desktop;
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    std::unique_ptr<AppContext> app;
    std::unique_ptr<Dispatcher> dispatcher;
};

} // namespace nimbradock::testing
