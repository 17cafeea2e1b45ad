#include "apps/launch.h"

#include <unordered_set>

#include "apps/launch_command.h"
#include "text/unicode.h"

namespace nimbradock::apps {
namespace {

using WindowSet = std::unordered_set<os::WindowHandle>;

bool is_new_app_window(AppsContext& apps, const WindowSet& before, os::WindowHandle window)
{
    return !before.contains(window) && !apps.desktop.queries.is_iconic(window)
        && apps.discovery.describe_window(window);
}

// The application windows on screen now. Minimised ones are left out, so that a program that
// restores its minimised window instead of opening another has that window counted as new.
WindowSet app_windows_on_screen(AppsContext& apps)
{
    WindowSet windows;
    for (const os::WindowHandle window : apps.desktop.queries.enum_windows()) {
        if (!apps.desktop.queries.is_iconic(window) && apps.discovery.describe_window(window))
            windows.insert(window);
    }
    return windows;
}

bool start(AppsContext& apps, const std::string& command)
{
    // No command line can hold a NUL: there is nothing that could be started.
    if (command.find('\0') != std::string::npos)
        return false;
    os::Programs& programs = apps.desktop.programs;
    const StartPlan plan = plan_start(programs, command);
    switch (plan.route) {
    case StartRoute::Explorer:
        return programs.start_system_program(os::SystemProgram::Explorer, plan.text, os::ConsoleWindow::Default);
    case StartRoute::Interpreter:
        return programs.start_system_program(os::SystemProgram::CommandInterpreter, plan.text, os::ConsoleWindow::None);
    case StartRoute::OpenFile: {
        // The shell may hand the file to extensions that need COM on this thread.
        const auto apartment = apps.desktop.environment.enter_com_apartment();
        return programs.open_file(plan.text);
    }
    }
    return false;
}

// Nothing ties a window to the started process: the first new application window is taken.
std::optional<os::WindowHandle> find_new_window(AppsContext& apps, const WindowSet& before)
{
    os::Clock& clock = apps.desktop.clock;
    const std::stop_token stop = apps.stop.get_token();
    const os::TimePoint started = clock.now();
    while (std::chrono::floor<std::chrono::milliseconds>(clock.now() - started) < kSearchTime) {
        if (!clock.sleep_for(kSearchInterval, stop))
            return std::nullopt;
        for (const os::WindowHandle window : apps.desktop.queries.enum_windows()) {
            if (is_new_app_window(apps, before, window))
                return window;
        }
    }
    // A window that came up in the last moment may only show as the foreground window.
    const os::WindowHandle foreground = apps.desktop.queries.foreground_window();
    if (apps.desktop.queries.is_window(foreground) && !before.contains(foreground)
        && apps.discovery.describe_window(foreground))
        return foreground;
    return std::nullopt;
}

} // namespace

os::WindowHandle launch_program(AppsContext& apps, const LaunchRequest& request)
{
    const std::string command = text::trim_unicode_whitespace(request.command);
    if (command.empty())
        return os::kNoWindow;
    const WindowSet before = app_windows_on_screen(apps);
    if (!start(apps, command))
        return os::kNoWindow;
    const auto window = find_new_window(apps, before);
    if (!window)
        return os::kNoWindow;
    apps.place_window(apps.dock.state.placement().window, *window, request.thickness, request.position);
    return *window;
}

} // namespace nimbradock::apps
