// Bodies of the commands that act on windows of other programs and ask how they are stacked.
// None of them reports an error of its own: a refusal or a failure is false, 0 or nothing.

#include <chrono>
#include <string>
#include <unordered_set>

#include "window_model/window_commands.h"
#include "window_model/window_operations.h"

namespace nimbradock::wm {
namespace {

using namespace std::chrono_literals;

// An elevated window minimises on its own time after the posted request: look this often ...
constexpr auto kIconicPollInterval = 20ms;
// ... and this many times (300 ms in all) before giving up.
constexpr int kIconicPolls = 15;

bool behind_barrier(WindowModel& windows, os::WindowHandle window)
{
    return window_behind_elevation_barrier(windows.discovery, window);
}

CommandResult capture_window_thumbnails(const Args& args, WindowModel& windows)
{
    Json thumbnails = Json::object();
    for (auto& [window, url] : windows.capture.capture_thumbnails(args.handles("hwnds")))
        thumbnails[std::to_string(window)] = std::move(url);
    return thumbnails;
}

CommandResult activate_window(const Args& args, WindowModel& windows)
{
    const os::WindowHandle window = args.handle("targetHwnd");
    const WindowModelRoles& desktop = windows.desktop;
    if (!desktop.queries.is_window(window) || behind_barrier(windows, window))
        return Json(false);
    if (desktop.queries.is_iconic(window)) {
        desktop.actions.show_window(window, os::ShowCommand::Restore);
        if (desktop.queries.is_iconic(window))
            return Json(false);
    } else {
        desktop.actions.show_window(window, os::ShowCommand::Show);
    }
    force_foreground(desktop.queries, desktop.actions, window);
    return Json(true);
}

CommandResult minimize_window(const Args& args, WindowModel& windows)
{
    const os::WindowHandle window = args.handle("targetHwnd");
    const WindowModelRoles& desktop = windows.desktop;
    if (!desktop.queries.is_window(window))
        return Json(false);
    if (!behind_barrier(windows, window)) {
        desktop.actions.show_window(window, os::ShowCommand::Minimize);
        return Json(desktop.queries.is_iconic(window));
    }
    if (!minimize_app_window(windows.discovery, windows.desktop.actions, window))
        return Json(false);
    for (int poll = 0; !desktop.queries.is_iconic(window); ++poll) {
        if (poll == kIconicPolls)
            return Json(false);
        desktop.clock.sleep_for(kIconicPollInterval);
    }
    return Json(true);
}

CommandResult close_window(const Args& args, WindowModel& windows)
{
    const os::WindowHandle window = args.handle("targetHwnd");
    if (!windows.desktop.queries.is_window(window) || behind_barrier(windows, window))
        return Json(false);
    return Json(windows.desktop.actions.post_message(window, os::msg::kClose, 0, 0));
}

CommandResult minimize_all_app_windows(const Args&, WindowModel& windows)
{
    Json minimized = Json::array();
    for (const os::WindowHandle window : windows.discovery.list_app_windows()) {
        if (!windows.desktop.queries.is_iconic(window)
            && minimize_app_window(windows.discovery, windows.desktop.actions, window))
            minimized.push_back(window);
    }
    return minimized;
}

CommandResult get_foreground_app_window(const Args&, WindowModel& windows)
{
    const os::WindowHandle foreground = windows.desktop.queries.foreground_window();
    if (!windows.desktop.queries.is_window(foreground) || windows.desktop.queries.is_iconic(foreground)
        || !windows.discovery.inspect_window(foreground))
        return Json(os::kNoWindow);
    return Json(foreground);
}

CommandResult get_topmost_visible_app_window(const Args&, WindowModel& windows)
{
    for (const os::WindowHandle window : windows.discovery.list_app_windows()) {
        if (!windows.desktop.queries.is_iconic(window))
            return Json(window);
    }
    return Json(os::kNoWindow);
}

// Any top-level window counts here, application window or not.
CommandResult get_window_z_order(const Args& args, WindowModel& windows)
{
    std::unordered_set<os::WindowHandle> wanted;
    for (const os::WindowHandle window : args.handles("hwnds")) {
        if (window >= 1)
            wanted.insert(window);
    }
    Json order = Json::array();
    if (wanted.empty())
        return order;
    for (const os::WindowHandle window : windows.desktop.queries.enum_windows()) {
        // Erasing keeps a handle that enumeration reports twice from appearing twice.
        if (wanted.erase(window) > 0)
            order.push_back(window);
    }
    return order;
}

} // namespace

void bind_window_action_commands(Dispatcher& dispatcher, WindowModel& windows)
{
    dispatcher.bind("capture_window_thumbnails", capture_window_thumbnails, windows);
    dispatcher.bind("activate_window", activate_window, windows);
    dispatcher.bind("minimize_window", minimize_window, windows);
    dispatcher.bind("close_window", close_window, windows);
    dispatcher.bind("minimize_all_app_windows", minimize_all_app_windows, windows);
    dispatcher.bind("get_foreground_app_window", get_foreground_app_window, windows);
    dispatcher.bind("get_topmost_visible_app_window", get_topmost_visible_app_window, windows);
    dispatcher.bind("get_window_z_order", get_window_z_order, windows);
}

} // namespace nimbradock::wm
