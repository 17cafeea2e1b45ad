// Bodies of the commands that act on windows of other programs and ask how they are stacked.
// None of them reports an error of its own: a refusal or a failure is false, 0 or nothing.

#include <chrono>
#include <string>
#include <unordered_set>

#include "lib/commands/register.h"
#include "windows_manager/window_operations.h"

namespace nimbradock {
namespace {

using namespace std::chrono_literals;

// An elevated window minimises on its own time after the posted request: look this often ...
constexpr auto kIconicPollInterval = 20ms;
// ... and this many times (300 ms in all) before giving up.
constexpr int kIconicPolls = 15;

bool behind_barrier(AppContext& app, os::WindowHandle window)
{
    return wm::window_behind_elevation_barrier(app.discovery, window);
}

CommandResult capture_window_thumbnails(const Args& args, AppContext& app)
{
    Json thumbnails = Json::object();
    for (auto& [window, url] : app.capture.capture_thumbnails(args.handles("hwnds")))
        thumbnails[std::to_string(window)] = std::move(url);
    return thumbnails;
}

CommandResult activate_window(const Args& args, AppContext& app)
{
    const os::WindowHandle window = args.handle("targetHwnd");
    os::Desktop& desktop = app.desktop;
    if (!desktop.is_window(window) || behind_barrier(app, window))
        return Json(false);
    if (desktop.is_iconic(window)) {
        desktop.show_window(window, os::ShowCommand::Restore);
        if (desktop.is_iconic(window))
            return Json(false);
    } else {
        desktop.show_window(window, os::ShowCommand::Show);
    }
    wm::force_foreground(desktop, window);
    return Json(true);
}

CommandResult minimize_window(const Args& args, AppContext& app)
{
    const os::WindowHandle window = args.handle("targetHwnd");
    os::Desktop& desktop = app.desktop;
    if (!desktop.is_window(window))
        return Json(false);
    if (!behind_barrier(app, window)) {
        desktop.show_window(window, os::ShowCommand::Minimize);
        return Json(desktop.is_iconic(window));
    }
    if (!wm::minimize_app_window(app.discovery, window))
        return Json(false);
    for (int poll = 0; !desktop.is_iconic(window); ++poll) {
        if (poll == kIconicPolls)
            return Json(false);
        desktop.clock().sleep_for(kIconicPollInterval);
    }
    return Json(true);
}

CommandResult close_window(const Args& args, AppContext& app)
{
    const os::WindowHandle window = args.handle("targetHwnd");
    if (!app.desktop.is_window(window) || behind_barrier(app, window))
        return Json(false);
    return Json(app.desktop.post_message(window, os::msg::kClose, 0, 0));
}

CommandResult minimize_all_app_windows(const Args&, AppContext& app)
{
    Json minimized = Json::array();
    for (const os::WindowHandle window : app.discovery.list_app_windows()) {
        if (!app.desktop.is_iconic(window) && wm::minimize_app_window(app.discovery, window))
            minimized.push_back(window);
    }
    return minimized;
}

CommandResult get_foreground_app_window(const Args&, AppContext& app)
{
    const os::WindowHandle foreground = app.desktop.foreground_window();
    if (!app.desktop.is_window(foreground) || app.desktop.is_iconic(foreground) || !app.discovery.inspect_window(foreground))
        return Json(os::kNoWindow);
    return Json(foreground);
}

CommandResult get_topmost_visible_app_window(const Args&, AppContext& app)
{
    for (const os::WindowHandle window : app.discovery.list_app_windows()) {
        if (!app.desktop.is_iconic(window))
            return Json(window);
    }
    return Json(os::kNoWindow);
}

// Any top-level window counts here, application window or not.
CommandResult get_window_z_order(const Args& args, AppContext& app)
{
    std::unordered_set<os::WindowHandle> wanted;
    for (const os::WindowHandle window : args.handles("hwnds")) {
        if (window >= 1)
            wanted.insert(window);
    }
    Json order = Json::array();
    if (wanted.empty())
        return order;
    for (const os::WindowHandle window : app.desktop.enum_windows()) {
        // Erasing keeps a handle that enumeration reports twice from appearing twice.
        if (wanted.erase(window) > 0)
            order.push_back(window);
    }
    return order;
}

}  // namespace

void bind_window_action_commands(Dispatcher& dispatcher)
{
    dispatcher.bind("capture_window_thumbnails", capture_window_thumbnails);
    dispatcher.bind("activate_window", activate_window);
    dispatcher.bind("minimize_window", minimize_window);
    dispatcher.bind("close_window", close_window);
    dispatcher.bind("minimize_all_app_windows", minimize_all_app_windows);
    dispatcher.bind("get_foreground_app_window", get_foreground_app_window);
    dispatcher.bind("get_topmost_visible_app_window", get_topmost_visible_app_window);
    dispatcher.bind("get_window_z_order", get_window_z_order);
}

}  // namespace nimbradock
