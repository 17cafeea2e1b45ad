// Monitors and DPI: user32 answers as it is.

#include "os/win32/handle_cast.h"
#include "os/win32/rect_cast.h"
#include "os/win32/win32_desktop.h"

namespace nimbradock::os::win32 {

MonitorHandle Win32Desktop::monitor_from_window(WindowHandle window)
{
    return to_monitor_handle(MonitorFromWindow(to_hwnd(window), MONITOR_DEFAULTTONEAREST));
}

std::optional<MonitorInfo> Win32Desktop::monitor_info(MonitorHandle monitor)
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(to_hmonitor(monitor), &info))
        return std::nullopt;
    return MonitorInfo { from_win32_rect(info.rcMonitor), from_win32_rect(info.rcWork),
        (info.dwFlags & MONITORINFOF_PRIMARY) != 0 };
}

std::optional<Rect> Win32Desktop::primary_work_area()
{
    RECT work {};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return std::nullopt;
    return from_win32_rect(work);
}

std::uint32_t Win32Desktop::window_dpi(WindowHandle window)
{
    return GetDpiForWindow(to_hwnd(window));
}

std::uint32_t Win32Desktop::system_dpi()
{
    return GetDpiForSystem();
}

} // namespace nimbradock::os::win32
