#pragma once
// The shell's facilities on GTK: the dock window's operations, monitors from the display, the
// system browser through xdg-open, exit and restart, the updater.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/dock_window.h"
#include "shell/shell_commands.h"
#include "shell/shell_updater.h"

namespace nimbradock::shell::gtk {

class GtkFacilities final : public ShellFacilities {
public:
    // `quit` ends the run loop with an exit code; `args` are the program's own arguments, which
    // a restart passes on.
    GtkFacilities(DockWindow& dock, std::string desktop_kind, std::vector<std::string> args,
        std::function<void(int)> quit, ShellUpdater& updater);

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
    ShellUpdater* updater() override { return &m_updater; }

private:
    int scale() const;

    DockWindow& m_dock;
    std::string m_desktop_kind;
    std::vector<std::string> m_args;
    std::function<void(int)> m_quit;
    ShellUpdater& m_updater;
    // Read at start: once an update has replaced the program's file, the running process's own
    // link names the old file, which is gone.
    std::expected<std::filesystem::path, std::string> m_program;
};

} // namespace nimbradock::shell::gtk
