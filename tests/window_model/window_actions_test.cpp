#include <functional>

#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "window_model/window_commands.h"

namespace nimbradock {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using os::sim::SimWorld;

// Processes: 10 a program, 13 an elevated one, 4200 the dock. Window 9 is always there, in
// front, and starts as the foreground window.
json scenario(json windows, bool dock_elevated)
{
    json all = json::array({ { { "hwnd", 9 }, { "title", "Front" }, { "pid", 10 }, { "tid", 900 } } });
    for (auto& window : windows)
        all.push_back(window);
    return { { "dock", { { "pid", 4200 }, { "elevated", dock_elevated }, { "tid", 1 } } },
        { "processes",
            { { { "pid", 10 }, { "path", "C:\\Apps\\app.exe" } },
                { { "pid", 13 }, { "path", "C:\\Tools\\admin.exe" }, { "elevated", true } },
                { { "pid", 4200 }, { "path", "C:\\Program Files\\NimbraDock\\nimbradock.exe" } } } },
        { "foreground", 9 }, { "windows", all } };
}

json window(os::WindowHandle handle, json overrides = json::object())
{
    json entry = { { "hwnd", handle }, { "title", "Window " + std::to_string(handle) }, { "pid", 10 } };
    if (overrides.is_object())
        entry.update(overrides);
    return entry;
}

json minimised(os::WindowHandle handle, json overrides = json::object())
{
    json entry = window(handle, { { "minimized", true }, { "rect", { -32000, -32000, -31840, -31972 } } });
    if (overrides.is_object())
        entry.update(overrides);
    return entry;
}

// The command channel over a simulated desktop, as the view would use it.
struct SimChannel {
    explicit SimChannel(const json& scenario)
        : desktop(testing::make_sim_desktop(scenario))
    {
        wm::bind_window_commands(dispatcher, windows);
    }
    os::sim::SimDesktop desktop;
    Executor executor;
    wm::WindowModel windows { desktop, [] { return wm::BarThickness { 165, 200 }; } };
    Dispatcher dispatcher { executor };
};

struct ActionCase {
    const char* rule;
    json windows;
    const char* command;
    json args;
    json result;
    std::function<void(const SimWorld&)> check = nullptr; // what the desktop looks like afterwards
    bool dock_elevated = false;
    std::chrono::milliseconds at_most_waited = 0ms;
};

void PrintTo(const ActionCase& c, std::ostream* out)
{
    *out << c.command << ": " << c.rule;
}

class WindowAction : public ::testing::TestWithParam<ActionCase> { };

TEST_P(WindowAction, AnswersAndActs)
{
    const ActionCase& c = GetParam();
    SimChannel channel(scenario(c.windows, c.dock_elevated));
    auto& desktop = channel.desktop;
    auto& dispatcher = channel.dispatcher;

    const auto start = desktop.clock().now();
    const CommandResult result = dispatcher.call(c.command, c.args);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(json::parse(result->dump()), c.result);
    EXPECT_LE(desktop.clock().now() - start, c.at_most_waited);
    const SimWorld world = desktop.snapshot();
    EXPECT_TRUE(world.attached_inputs.empty()) << "no input stays attached";
    if (c.check)
        c.check(world);
}

bool iconic(const SimWorld& world, os::WindowHandle handle)
{
    return world.find(handle)->iconic;
}

bool posted(const SimWorld& world, os::WindowHandle handle, std::uint32_t message)
{
    return std::ranges::any_of(world.posted, [&](const auto& m) { return m.window == handle && m.message == message; });
}

const auto kActivateCases = {
    ActionCase { "a minimised window is restored and brought forward", { minimised(1) }, "activate_window",
        { { "targetHwnd", 1 } }, true,
        [](const SimWorld& w) {
            EXPECT_FALSE(iconic(w, 1));
            EXPECT_EQ(w.foreground, 1);
        } },
    ActionCase { "a window behind another comes forward", { window(1) }, "activate_window", { { "targetHwnd", 1 } },
        true, [](const SimWorld& w) { EXPECT_EQ(w.foreground, 1); } },
    ActionCase { "a hidden window is shown", { window(1, { { "visible", false } }) }, "activate_window",
        { { "targetHwnd", 1 } }, true, [](const SimWorld& w) { EXPECT_TRUE(w.find(1)->visible); } },
    ActionCase { "a gone window", {}, "activate_window", { { "targetHwnd", 1 } }, false },
    ActionCase { "an elevated window is not touched", { minimised(1, { { "pid", 13 } }) }, "activate_window",
        { { "targetHwnd", 1 } }, false,
        [](const SimWorld& w) {
            EXPECT_TRUE(iconic(w, 1));
            EXPECT_EQ(w.foreground, 9);
        } },
    ActionCase { "an elevated window, the dock elevated too", { window(1, { { "pid", 13 } }) }, "activate_window",
        { { "targetHwnd", 1 } }, true, [](const SimWorld& w) { EXPECT_EQ(w.foreground, 1); }, true },
    ActionCase { "a minimised window that refuses to restore", { minimised(1, { { "refuses", { "restore" } } }) },
        "activate_window", { { "targetHwnd", 1 } }, false, [](const SimWorld& w) { EXPECT_EQ(w.foreground, 9); } },
    ActionCase { "a hung window is shown but keeps out of the foreground",
        { window(1, { { "hung", true }, { "visible", false } }) }, "activate_window", { { "targetHwnd", 1 } }, true,
        [](const SimWorld& w) {
            EXPECT_TRUE(w.find(1)->visible);
            EXPECT_EQ(w.foreground, 9);
        } },
};

const auto kMinimizeCases = {
    ActionCase { "a window", { window(1) }, "minimize_window", { { "targetHwnd", 1 } }, true,
        [](const SimWorld& w) { EXPECT_TRUE(iconic(w, 1)); } },
    ActionCase { "a gone window", {}, "minimize_window", { { "targetHwnd", 1 } }, false },
    ActionCase { "a window that refuses", { window(1, { { "refuses", { "minimize" } } }) }, "minimize_window",
        { { "targetHwnd", 1 } }, false },
    ActionCase { "a window that is not minimised right after the call", { window(1, { { "show_delay_ms", 100 } }) },
        "minimize_window", { { "targetHwnd", 1 } }, false },
    ActionCase { "an elevated window minimised by a posted command within 300 ms",
        { window(1, { { "pid", 13 }, { "show_delay_ms", 100 } }) }, "minimize_window", { { "targetHwnd", 1 } }, true,
        [](const SimWorld& w) {
            EXPECT_TRUE(iconic(w, 1));
            EXPECT_TRUE(posted(w, 1, os::msg::kSysCommand));
        },
        false, 100ms },
    ActionCase { "an elevated window that takes longer than 300 ms",
        { window(1, { { "pid", 13 }, { "show_delay_ms", 400 } }) }, "minimize_window", { { "targetHwnd", 1 } }, false,
        nullptr, false, 300ms },
    ActionCase { "an elevated window that takes exactly 300 ms",
        { window(1, { { "pid", 13 }, { "show_delay_ms", 300 } }) }, "minimize_window", { { "targetHwnd", 1 } }, true,
        nullptr, false, 300ms },
    ActionCase { "an elevated window that filters the posted command",
        { window(1, { { "pid", 13 }, { "post_fails", true } }) }, "minimize_window", { { "targetHwnd", 1 } }, false },
    ActionCase { "an elevated window already minimised", { minimised(1, { { "pid", 13 } }) }, "minimize_window",
        { { "targetHwnd", 1 } }, true },
};

const auto kCloseCases = {
    ActionCase { "a window is asked to close", { window(1) }, "close_window", { { "targetHwnd", 1 } }, true,
        [](const SimWorld& w) { EXPECT_EQ(w.find(1), nullptr); } },
    ActionCase { "a window that stays open after the request", { window(1, { { "refuses", { "close" } } }) },
        "close_window", { { "targetHwnd", 1 } }, true, [](const SimWorld& w) { EXPECT_NE(w.find(1), nullptr); } },
    ActionCase { "an elevated window is not asked", { window(1, { { "pid", 13 } }) }, "close_window",
        { { "targetHwnd", 1 } }, false,
        [](const SimWorld& w) {
            EXPECT_NE(w.find(1), nullptr);
            EXPECT_TRUE(w.posted.empty());
        } },
    ActionCase { "an elevated window, the dock elevated too", { window(1, { { "pid", 13 } }) }, "close_window",
        { { "targetHwnd", 1 } }, true, [](const SimWorld& w) { EXPECT_TRUE(posted(w, 1, os::msg::kClose)); }, true },
    ActionCase { "a gone window", {}, "close_window", { { "targetHwnd", 1 } }, false },
};

const auto kListCases = {
    ActionCase { "minimises every shown application window, front first, skipping minimised ones",
        { window(1), minimised(2), window(3, { { "pid", 13 } }),
            window(4, { { "ex_style", { "WS_EX_TOOLWINDOW" } } }) },
        "minimize_all_app_windows", json::object(), { 9, 1, 3 },
        [](const SimWorld& w) {
            EXPECT_TRUE(iconic(w, 1));
            EXPECT_TRUE(posted(w, 3, os::msg::kSysCommand)) << "the elevated one by a posted command";
            EXPECT_FALSE(iconic(w, 4)) << "not an application window";
        } },
    ActionCase { "the foreground application window", { window(1) }, "get_foreground_app_window", json::object(), 9 },
    ActionCase { "the topmost unminimised application window",
        { window(1, { { "ex_style", { "WS_EX_TOPMOST", "WS_EX_TOOLWINDOW" } } }), minimised(2) },
        "get_topmost_visible_app_window", json::object(), 9 },
    ActionCase { "a handle given twice, zero and negative ones", { window(3) }, "get_window_z_order",
        { { "hwnds", { 3, 0, -5, 3 } } }, { 3 } },
    ActionCase { "a handle that is no window", {}, "get_window_z_order", { { "hwnds", { 3 } } }, json::array() },
    ActionCase { "front to back, any top-level window", { window(3), window(5, { { "title", "" } }) },
        "get_window_z_order", { { "hwnds", { 5, 3, 9 } } }, { 9, 3, 5 } },
    ActionCase { "no handles to capture", {}, "capture_window_thumbnails", { { "hwnds", { 0, -1 } } }, json::object() },
    ActionCase { "an elevated window is not captured", { window(1, { { "pid", 13 } }) }, "capture_window_thumbnails",
        { { "hwnds", { 1 } } }, json::object() },
};

INSTANTIATE_TEST_SUITE_P(Activate, WindowAction, ::testing::ValuesIn(kActivateCases));
INSTANTIATE_TEST_SUITE_P(Minimize, WindowAction, ::testing::ValuesIn(kMinimizeCases));
INSTANTIATE_TEST_SUITE_P(Close, WindowAction, ::testing::ValuesIn(kCloseCases));
INSTANTIATE_TEST_SUITE_P(Lists, WindowAction, ::testing::ValuesIn(kListCases));

// The foreground and topmost queries see through windows that are no application windows.
TEST(WindowQueries, IgnoreWhatIsNoApplicationWindow)
{
    struct Case {
        const char* rule;
        json front;
    };
    const Case cases[] = {
        { "the desktop", { { "hwnd", 20 }, { "title", "Program Manager" }, { "class", "Progman" }, { "pid", 10 } } },
        { "the taskbar", { { "hwnd", 20 }, { "title", "Taskbar" }, { "class", "Shell_TrayWnd" }, { "pid", 10 } } },
        { "the dock itself", { { "hwnd", 20 }, { "title", "NimbraDock" }, { "pid", 4200 } } },
        { "a minimised window", minimised(20) },
    };
    for (const Case& c : cases) {
        json s = scenario(json::array({ c.front }), false);
        s["windows"] = json::array({ c.front });
        s["foreground"] = 20;
        SimChannel channel(s);
        auto& dispatcher = channel.dispatcher;
        EXPECT_EQ(dispatcher.call("get_foreground_app_window", json::object()).value(), 0) << c.rule;
        EXPECT_EQ(dispatcher.call("get_topmost_visible_app_window", json::object()).value(), 0) << c.rule;
    }
}

TEST(CaptureWindowThumbnails, KeysAreHandlesInDecimal)
{
    SimChannel channel(scenario(json::array({ window(1), minimised(2) }), false));
    const auto result = channel.dispatcher.call("capture_window_thumbnails", { { "hwnds", { 1, 2, 1, 77 } } });
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 2u);
    EXPECT_TRUE((*result)["1"].get<std::string>().starts_with("data:image/jpeg;base64,"));
    EXPECT_TRUE((*result)["2"].get<std::string>().starts_with("data:image/jpeg;base64,"));
    EXPECT_TRUE(channel.desktop.is_iconic(2)) << "minimised again after its picture";
}

} // namespace
} // namespace nimbradock
