#pragma once
// The shell's facilities for a page in a browser tab. There is no dock window: the window
// operations have nothing to act on and change nothing (the tab is never minimised, and closing
// the dock ends serve as closing the dock window ends the dock); the monitors are the simulated
// desktop's; addresses open in the system browser as the dock's do.

#include <expected>
#include <functional>
#include <string>

#include "dock/dock_context.h"
#include "os/sim/sim_desktop.h"
#include "shell/shell_commands.h"

namespace nimbradock::shell::serve {

class ServeFacilities final : public ShellFacilities, public DockWindowControl {
public:
    // `quit` ends serve with an exit code.
    ServeFacilities(os::sim::SimDesktop& desktop, std::function<void(int)> quit)
        : m_desktop(desktop)
        , m_quit(std::move(quit))
    {
    }

    std::vector<MonitorInfo> monitors() override;
    std::expected<void, std::string> open_in_browser(const std::string& url) override;
    void exit(int code) override { m_quit(code); }
    std::expected<void, std::string> relaunch() override;

    void close_dock_window() override { m_quit(0); }
    void minimize_dock_window() override { }
    // The tab is the dock's only window: always shown, never minimised, with nothing to restore.
    std::expected<bool, std::string> is_dock_window_visible() override { return true; }
    std::expected<bool, std::string> is_dock_window_minimized() override { return false; }
    std::expected<void, std::string> show_dock_window() override { return {}; }
    std::expected<void, std::string> restore_dock_window() override { return {}; }
    std::expected<void, std::string> focus_dock_window() override { return {}; }
    std::expected<void, std::string> hide_dock_window() override { return {}; }
    std::expected<void, std::string> move_dock_window(int, int) override { return {}; }
    std::expected<void, std::string> resize_dock_window(int, int) override { return {}; }
    std::expected<void, std::string> keep_dock_window_above(bool) override { return {}; }
    std::expected<void, std::string> let_clicks_through_dock_window(bool) override { return {}; }
    std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton) override
    {
        return std::unexpected(std::string("a page in a browser tab has no taskbar button of its own"));
    }

private:
    os::sim::SimDesktop& m_desktop;
    std::function<void(int)> m_quit;
};

} // namespace nimbradock::shell::serve
