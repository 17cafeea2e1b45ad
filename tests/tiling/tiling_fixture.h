#pragma once
// The tiling commands on a simulated 1920 x 1080 monitor whose taskbar takes the bottom 40
// pixels, with the dock window (100) along the top: a default bar of 165 pixels leaves the area
// (0, 165, 1920, 1040). Application windows belong to process 10 and are resizable unless a
// test says otherwise.

#include <string>
#include <vector>

#include "dock/placement_fixture.h"

namespace nimbradock::testing {

inline constexpr os::ProcessId kAppPid = 10;

// A resizable application window at (100, 100, 900, 700).
inline nlohmann::json app_window(os::WindowHandle hwnd, nlohmann::json overrides = nlohmann::json::object())
{
    nlohmann::json entry = { { "hwnd", hwnd }, { "title", "Window " + std::to_string(hwnd) }, { "pid", kAppPid },
        { "style", { "WS_OVERLAPPEDWINDOW" } }, { "rect", { 100, 100, 900, 700 } } };
    entry.update(overrides);
    return entry;
}

// The dock window first, then `windows`; `top` adds other scenario keys.
inline nlohmann::json app_scenario(nlohmann::json windows, nlohmann::json top = nlohmann::json::object())
{
    nlohmann::json scenario
        = { { "processes",
                { { { "pid", kAppPid }, { "path", "C:\\Apps\\editor.exe" } },
                    { { "pid", 11 }, { "path", "C:\\Admin\\console.exe" }, { "elevated", true } } } },
              { "windows", std::move(windows) } };
    scenario.update(top);
    return dock_scenario(scenario);
}

// A slot as the view sends it.
inline nlohmann::json slot(os::WindowHandle hwnd, double x, double y, double w, double h)
{
    return { { "hwnd", hwnd }, { "x_pct", x }, { "y_pct", y }, { "w_pct", w }, { "h_pct", h } };
}

class TilingTest : public PlacementTest {
protected:
    Json invoke(std::string_view command, const nlohmann::json& args)
    {
        CommandResult result = dispatcher->call(command, Json::parse(args.dump()));
        EXPECT_TRUE(result) << command << ": " << result.error();
        return result.value_or(Json("failed"));
    }

    Json tile(const nlohmann::json& args) { return invoke("tile_windows_layout", args); }

    // Where the window's frame shows (the DWM frame bounds).
    os::Rect frame(os::WindowHandle handle) { return desktop->extended_frame_bounds(handle).value_or(os::Rect {}); }

    // The calls of one kind that reached `handle`, in order.
    std::vector<os::sim::SimWindowCall> calls(os::WindowHandle handle, os::sim::SimCall kind)
    {
        std::vector<os::sim::SimWindowCall> found;
        for (const auto& call : desktop->snapshot().window_calls) {
            if (call.window == handle && call.call == kind)
                found.push_back(call);
        }
        return found;
    }

    // Every call to `handle`, whatever its kind.
    std::size_t call_count(os::WindowHandle handle)
    {
        std::size_t count = 0;
        for (const auto& call : desktop->snapshot().window_calls)
            count += call.window == handle ? 1 : 0;
        return count;
    }

    os::TimePoint now() { return desktop->clock().now(); }

    bool topmost_dock() const { return (window(kDock).ex_style & os::ex_style::kTopmost) != 0; }
};

} // namespace nimbradock::testing
