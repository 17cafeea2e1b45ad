// Window manipulation on the real desktop: each method is one user32 or dwmapi call.

#include "os/win32/dwm_calls.h"
#include "os/win32/handle_cast.h"
#include "os/win32/win32_desktop.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {
namespace {

RECT to_rect(const Rect& rect)
{
    return RECT { rect.left, rect.top, rect.right, rect.bottom };
}

Rect from_rect(const RECT& rect)
{
    return Rect { rect.left, rect.top, rect.right, rect.bottom };
}

int to_show_command(ShowCommand command)
{
    return static_cast<int>(command);
}

} // namespace

bool Win32Desktop::show_window(WindowHandle window, ShowCommand command)
{
    return ShowWindow(to_hwnd(window), to_show_command(command)) != FALSE;
}

bool Win32Desktop::show_window_async(WindowHandle window, ShowCommand command)
{
    return ShowWindowAsync(to_hwnd(window), to_show_command(command)) != FALSE;
}

bool Win32Desktop::set_window_pos(WindowHandle window, WindowHandle insert_after, const Rect& rect, std::uint32_t flags)
{
    // HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST are the handle values 0, 1, -1
    // and -2, so the portable constants convert like any handle.
    return SetWindowPos(to_hwnd(window), to_hwnd(insert_after), rect.left, rect.top, rect.width(), rect.height(), flags)
        != FALSE;
}

bool Win32Desktop::bring_window_to_top(WindowHandle window)
{
    return BringWindowToTop(to_hwnd(window)) != FALSE;
}

bool Win32Desktop::set_foreground_window(WindowHandle window)
{
    return SetForegroundWindow(to_hwnd(window)) != FALSE;
}

bool Win32Desktop::allow_set_foreground_window(ProcessId pid)
{
    return AllowSetForegroundWindow(pid) != FALSE;
}

ThreadId Win32Desktop::current_thread_id()
{
    return GetCurrentThreadId();
}

ThreadId Win32Desktop::window_thread_id(WindowHandle window)
{
    return GetWindowThreadProcessId(to_hwnd(window), nullptr);
}

bool Win32Desktop::attach_thread_input(ThreadId thread, ThreadId attach_to, InputAttachment how)
{
    return AttachThreadInput(thread, attach_to, how == InputAttachment::Attach ? TRUE : FALSE) != FALSE;
}

std::uint16_t Win32Desktop::async_key_state(std::int32_t virtual_key)
{
    return static_cast<std::uint16_t>(GetAsyncKeyState(virtual_key));
}

bool Win32Desktop::is_hung_app_window(WindowHandle window)
{
    return IsHungAppWindow(to_hwnd(window)) != FALSE;
}

std::optional<WindowPlacement> Win32Desktop::window_placement(WindowHandle window)
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(to_hwnd(window), &placement))
        return std::nullopt;
    return WindowPlacement { placement.flags, static_cast<ShowCommand>(placement.showCmd),
        Point { placement.ptMinPosition.x, placement.ptMinPosition.y },
        Point { placement.ptMaxPosition.x, placement.ptMaxPosition.y }, from_rect(placement.rcNormalPosition) };
}

bool Win32Desktop::set_window_placement(WindowHandle window, const WindowPlacement& placement)
{
    WINDOWPLACEMENT native {};
    native.length = sizeof native;
    native.flags = placement.flags;
    native.showCmd = static_cast<UINT>(placement.show_command);
    native.ptMinPosition = POINT { placement.min_position.x, placement.min_position.y };
    native.ptMaxPosition = POINT { placement.max_position.x, placement.max_position.y };
    native.rcNormalPosition = to_rect(placement.normal_position);
    return SetWindowPlacement(to_hwnd(window), &native) != FALSE;
}

bool Win32Desktop::set_window_ex_style(WindowHandle window, std::uint32_t ex_style)
{
    // SetWindowLongW answers the previous value, which may be 0; only the last error tells a
    // failure apart.
    SetLastError(0);
    const LONG previous = SetWindowLongW(to_hwnd(window), GWL_EXSTYLE, static_cast<LONG>(ex_style));
    return previous != 0 || GetLastError() == 0;
}

std::optional<LayeredAttributes> Win32Desktop::layered_attributes(WindowHandle window)
{
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(to_hwnd(window), &key, &alpha, &flags))
        return std::nullopt;
    return LayeredAttributes { key, alpha, flags };
}

bool Win32Desktop::set_layered_attributes(WindowHandle window, const LayeredAttributes& attributes)
{
    return SetLayeredWindowAttributes(to_hwnd(window), attributes.colour_key, attributes.alpha, attributes.flags)
        != FALSE;
}

std::optional<Rect> Win32Desktop::extended_frame_bounds(WindowHandle window)
{
    RECT bounds {};
    if (FAILED(dwm_get_window_attribute(to_hwnd(window), DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds)))
        return std::nullopt;
    return from_rect(bounds);
}

bool Win32Desktop::set_transitions(WindowHandle window, Transitions transitions)
{
    const BOOL disabled = transitions == Transitions::ForceDisabled ? TRUE : FALSE;
    return SUCCEEDED(
        dwm_set_window_attribute(to_hwnd(window), DWMWA_TRANSITIONS_FORCEDISABLED, &disabled, sizeof disabled));
}

bool Win32Desktop::post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return PostMessageW(to_hwnd(window), message, wparam, lparam) != FALSE;
}

std::optional<std::intptr_t> Win32Desktop::send_message_timeout(WindowHandle window, std::uint32_t message,
    std::uintptr_t wparam, std::intptr_t lparam, std::uint32_t flags, std::chrono::milliseconds timeout)
{
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(
            to_hwnd(window), message, wparam, lparam, flags, static_cast<UINT>(timeout.count()), &result)
        == 0)
        return std::nullopt;
    return static_cast<std::intptr_t>(result);
}

} // namespace nimbradock::os::win32
