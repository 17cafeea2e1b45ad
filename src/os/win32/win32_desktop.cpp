#include "os/win32/win32_desktop.h"

#include <new>

#include "os/win32/dwm_calls.h"
#include "os/win32/handle_cast.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide_text.h"
#include "os/win32/win32_process.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

namespace {

// GetClassNameW's buffer; class names are at most 256 characters.
constexpr int kClassNameUnits = 256;
// GetModuleFileNameW starts here and doubles up to the longest path Windows can name.
constexpr DWORD kFirstPathUnits = MAX_PATH;
constexpr DWORD kLongestPathUnits = 32768;

BOOL CALLBACK collect_window(HWND window, LPARAM collected) noexcept
{
    try {
        reinterpret_cast<std::vector<WindowHandle>*>(collected)->push_back(to_window_handle(window));
        return TRUE;
    } catch (const std::bad_alloc&) {
        // Out of memory: stop the enumeration and keep what was collected.
        return FALSE;
    }
}

} // namespace

std::string Win32Desktop::kind() const
{
    return "win32";
}

Clock& Win32Desktop::clock()
{
    return m_clock;
}

std::vector<WindowHandle> Win32Desktop::enum_windows()
{
    std::vector<WindowHandle> windows;
    // A failed enumeration still leaves whatever the callback collected before it stopped.
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool Win32Desktop::is_window(WindowHandle window)
{
    return IsWindow(to_hwnd(window)) != FALSE;
}

bool Win32Desktop::is_window_visible(WindowHandle window)
{
    return IsWindowVisible(to_hwnd(window)) != FALSE;
}

std::uint32_t Win32Desktop::window_style(WindowHandle window)
{
    return static_cast<std::uint32_t>(GetWindowLongW(to_hwnd(window), GWL_STYLE));
}

std::uint32_t Win32Desktop::window_ex_style(WindowHandle window)
{
    return static_cast<std::uint32_t>(GetWindowLongW(to_hwnd(window), GWL_EXSTYLE));
}

int Win32Desktop::window_text_length(WindowHandle window)
{
    return GetWindowTextLengthW(to_hwnd(window));
}

std::optional<std::u16string> Win32Desktop::window_text(WindowHandle window, int buffer_units)
{
    if (buffer_units <= 0)
        return std::nullopt;
    std::wstring buffer(static_cast<std::size_t>(buffer_units), L'\0');
    const int units = GetWindowTextW(to_hwnd(window), buffer.data(), buffer_units);
    if (units <= 0)
        return std::nullopt;
    // The count excludes the terminating zero and never exceeds the buffer less one.
    buffer.resize(static_cast<std::size_t>(units));
    return to_u16(buffer);
}

std::optional<std::u16string> Win32Desktop::class_name(WindowHandle window)
{
    std::wstring buffer(kClassNameUnits, L'\0');
    const int units = GetClassNameW(to_hwnd(window), buffer.data(), kClassNameUnits);
    if (units <= 0)
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(units));
    return to_u16(buffer);
}

WindowHandle Win32Desktop::owner(WindowHandle window)
{
    return to_window_handle(GetWindow(to_hwnd(window), GW_OWNER));
}

std::optional<std::uint32_t> Win32Desktop::cloaked(WindowHandle window)
{
    DWORD cloaked = 0;
    const HRESULT result = dwm_get_window_attribute(to_hwnd(window), DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    if (FAILED(result))
        return std::nullopt;
    return cloaked;
}

ProcessId Win32Desktop::window_process_id(WindowHandle window)
{
    DWORD pid = 0;
    // The call answers the creating thread's id, 0 when the window is gone; the process id
    // is left untouched then.
    if (GetWindowThreadProcessId(to_hwnd(window), &pid) == 0)
        return 0;
    return pid;
}

bool Win32Desktop::is_iconic(WindowHandle window)
{
    return IsIconic(to_hwnd(window)) != FALSE;
}

bool Win32Desktop::is_zoomed(WindowHandle window)
{
    return IsZoomed(to_hwnd(window)) != FALSE;
}

std::optional<Rect> Win32Desktop::window_rect(WindowHandle window)
{
    RECT rect {};
    if (!GetWindowRect(to_hwnd(window), &rect))
        return std::nullopt;
    return Rect { rect.left, rect.top, rect.right, rect.bottom };
}

WindowHandle Win32Desktop::find_child_window(WindowHandle parent, const std::u16string& class_name)
{
    const std::wstring wide_class = to_wide(class_name);
    return to_window_handle(FindWindowExW(to_hwnd(parent), nullptr, wide_class.c_str(), nullptr));
}

WindowHandle Win32Desktop::foreground_window()
{
    return to_window_handle(GetForegroundWindow());
}

ProcessId Win32Desktop::current_process_id()
{
    return GetCurrentProcessId();
}

std::unique_ptr<Process> Win32Desktop::open_process(ProcessId pid)
{
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return nullptr;
    return std::make_unique<Win32Process>(std::move(process));
}

std::optional<std::uint32_t> Win32Desktop::own_token_elevation()
{
    // GetCurrentProcess is a pseudo handle that needs no closing.
    return read_token_elevation(GetCurrentProcess());
}

std::optional<std::uint32_t> Win32Desktop::own_token_integrity_level()
{
    return read_token_integrity_level(GetCurrentProcess());
}

std::optional<std::u16string> Win32Desktop::own_executable_path()
{
    for (DWORD capacity = kFirstPathUnits; capacity <= kLongestPathUnits; capacity *= 2) {
        std::wstring buffer(capacity, L'\0');
        const DWORD units = GetModuleFileNameW(nullptr, buffer.data(), capacity);
        if (units == 0)
            return std::nullopt;
        // A path that filled the whole buffer was cut short: try again with more room.
        if (units < capacity) {
            buffer.resize(units);
            return to_u16(buffer);
        }
    }
    return std::nullopt;
}

} // namespace nimbradock::os::win32
