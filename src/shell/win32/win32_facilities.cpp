#include "shell/win32/win32_facilities.h"

#include <shellscalingapi.h>

#include "os/io/open_url.h"
#include "os/io/system_error_text.h"
#include "shell/win32/com_callback.h"

namespace nimbradock::shell::win32 {
namespace {

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) noexcept
{
    MONITORINFOEXW info {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;
    UINT dpi_x = USER_DEFAULT_SCREEN_DPI;
    UINT dpi_y = USER_DEFAULT_SCREEN_DPI;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)))
        dpi_x = USER_DEFAULT_SCREEN_DPI;
    const RECT& area = info.rcMonitor;
    try {
        reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(MonitorInfo { .name = utf8_of(info.szDevice),
            .x = area.left,
            .y = area.top,
            .width = area.right - area.left,
            .height = area.bottom - area.top,
            .scale_factor = static_cast<double>(dpi_x) / USER_DEFAULT_SCREEN_DPI });
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

} // namespace

Win32Facilities::Win32Facilities(std::function<void(int)> quit)
    : m_quit(std::move(quit))
{
}

std::vector<MonitorInfo> Win32Facilities::monitors()
{
    std::vector<MonitorInfo> list;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&list));
    return list;
}

std::expected<void, std::string> Win32Facilities::open_in_browser(const std::string& url)
{
    return os::io::open_url(url);
}

std::expected<void, std::string> Win32Facilities::relaunch()
{
    std::wstring program(MAX_PATH * 4, L'\0');
    const DWORD units = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (units == 0 || units >= program.size())
        return std::unexpected(std::string("cannot read the program's own path"));
    program.resize(units);
    // The same program with the same command line, exactly as this one was started.
    std::wstring command_line = GetCommandLineW();
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    if (!CreateProcessW(
            program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return std::unexpected(
            "cannot start the program again: " + os::io::system_error_text(static_cast<int>(GetLastError())));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    m_quit(0);
    return {};
}

} // namespace nimbradock::shell::win32
