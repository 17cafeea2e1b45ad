#pragma once
// The shell's facilities on Windows: the monitors, the system browser through the shell's "open"
// verb, exit and restart.

#include <functional>
#include <string>

#include "os/win32/windows_api.h"
#include "shell/shell_commands.h"

namespace nimbradock::shell::win32 {

class Win32Facilities final : public ShellFacilities {
public:
    // `quit` ends the run loop with an exit code.
    explicit Win32Facilities(std::function<void(int)> quit);

    std::vector<MonitorInfo> monitors() override;
    std::expected<void, std::string> open_in_browser(const std::string& url) override;
    void exit(int code) override { m_quit(code); }
    std::expected<void, std::string> relaunch() override;

private:
    std::function<void(int)> m_quit;
};

} // namespace nimbradock::shell::win32
