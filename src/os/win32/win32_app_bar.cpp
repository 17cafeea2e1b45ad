// The shell's app-bar interface: one SHAppBarMessage per method.

#include "os/win32/handle_cast.h"
#include "os/win32/rect_cast.h"
#include "os/win32/win32_desktop.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {
namespace {

APPBARDATA app_bar_data(WindowHandle window)
{
    APPBARDATA data {};
    data.cbSize = sizeof data;
    data.hWnd = to_hwnd(window);
    return data;
}

} // namespace

std::uint32_t Win32Desktop::app_bar_state()
{
    APPBARDATA data = app_bar_data(kNoWindow);
    return static_cast<std::uint32_t>(SHAppBarMessage(ABM_GETSTATE, &data));
}

std::optional<TaskbarPosition> Win32Desktop::taskbar_position()
{
    APPBARDATA data = app_bar_data(kNoWindow);
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &data))
        return std::nullopt;
    return TaskbarPosition { from_win32_rect(data.rc), data.uEdge };
}

bool Win32Desktop::app_bar_new(WindowHandle window)
{
    // No callback message: the dock does not take part in the shell's app-bar notifications.
    APPBARDATA data = app_bar_data(window);
    data.uCallbackMessage = 0;
    return SHAppBarMessage(ABM_NEW, &data) != 0;
}

Rect Win32Desktop::app_bar_set_pos(WindowHandle window, AppBarEdge edge, const Rect& rect)
{
    APPBARDATA data = app_bar_data(window);
    data.uEdge = static_cast<UINT>(edge);
    data.rc = to_win32_rect(rect);
    SHAppBarMessage(ABM_SETPOS, &data);
    return from_win32_rect(data.rc);
}

void Win32Desktop::app_bar_remove(WindowHandle window)
{
    APPBARDATA data = app_bar_data(window);
    SHAppBarMessage(ABM_REMOVE, &data);
}

} // namespace nimbradock::os::win32
