#pragma once
// The shell's facilities on Windows: the dock window's operations, the monitors, the system
// browser through the shell's "open" verb, exit and restart.

#include <functional>
#include <string>

#include "os/win32/windows_api.h"
#include "shell/shell_commands.h"
#include "shell/win32/dock_host_window.h"

namespace nimbradock::shell::win32 {

class Win32Facilities final : public ShellFacilities {
public:
    // `quit` ends the run loop with an exit code.
    Win32Facilities(DockHostWindow& dock, std::string desktop_kind, std::function<void(int)> quit);

    void show_dock() override;
    void hide_dock() override;
    void focus_dock() override;
    void minimize_dock() override;
    bool is_dock_minimized() override;
    void set_dock_position(int x, int y) override;
    void set_dock_size(int width, int height) override;
    void set_dock_always_on_top(bool always_on_top) override;
    void set_dock_ignore_cursor_events(bool ignore) override;
    std::vector<MonitorInfo> monitors() override;
    std::string desktop_kind() override { return m_desktop_kind; }
    std::expected<void, std::string> open_in_browser(const std::string& url) override;
    void exit(int code) override { m_quit(code); }
    std::expected<void, std::string> relaunch() override;

private:
    DockHostWindow& m_dock;
    std::string m_desktop_kind;
    std::function<void(int)> m_quit;
};

} // namespace nimbradock::shell::win32
