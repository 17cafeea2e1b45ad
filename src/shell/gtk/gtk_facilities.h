#pragma once
// The shell's facilities on GTK: monitors from the display, the system browser through xdg-open,
// exit and restart.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/shell_commands.h"

namespace nimbradock::shell::gtk {

class GtkFacilities final : public ShellFacilities {
public:
    // `quit` ends the run loop with an exit code; `args` are the program's own arguments, which
    // a restart passes on.
    GtkFacilities(std::vector<std::string> args, std::function<void(int)> quit);

    std::vector<MonitorInfo> monitors() override;
    std::expected<void, std::string> open_in_browser(const std::string& url) override;
    void exit(int code) override { m_quit(code); }
    std::expected<void, std::string> relaunch() override;

private:
    std::vector<std::string> m_args;
    std::function<void(int)> m_quit;
    // Read at start: once an update has replaced the program's file, the running process's own
    // link names the old file, which is gone.
    std::expected<std::filesystem::path, std::string> m_program;
};

} // namespace nimbradock::shell::gtk
