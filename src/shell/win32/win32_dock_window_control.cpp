#include "shell/win32/win32_dock_window_control.h"

// clang-format off
#include "os/win32/com_ptr.h"
#include <shobjidl.h>
// clang-format on

#include "os/io/system_error_text.h"

namespace nimbradock::shell::win32 {
namespace {

std::string hresult_text(HRESULT result)
{
    return os::io::system_error_text(static_cast<int>(result));
}

} // namespace

std::expected<void, std::string> Win32DockWindowControl::check_window() const
{
    if (!IsWindow(m_window))
        return std::unexpected(std::string("the dock window is gone"));
    return {};
}

void Win32DockWindowControl::close_dock_window()
{
    PostMessageW(m_window, WM_CLOSE, 0, 0);
}

void Win32DockWindowControl::minimize_dock_window()
{
    ShowWindow(m_window, SW_MINIMIZE);
}

std::expected<bool, std::string> Win32DockWindowControl::is_dock_window_visible()
{
    if (auto ok = check_window(); !ok)
        return std::unexpected(ok.error());
    return IsWindowVisible(m_window) != FALSE;
}

std::expected<bool, std::string> Win32DockWindowControl::is_dock_window_minimized()
{
    if (auto ok = check_window(); !ok)
        return std::unexpected(ok.error());
    return IsIconic(m_window) != FALSE;
}

std::expected<void, std::string> Win32DockWindowControl::show_dock_window()
{
    if (auto ok = check_window(); !ok)
        return ok;
    ShowWindow(m_window, SW_SHOW);
    return {};
}

std::expected<void, std::string> Win32DockWindowControl::restore_dock_window()
{
    if (auto ok = check_window(); !ok)
        return ok;
    if (IsIconic(m_window))
        ShowWindow(m_window, SW_RESTORE);
    return {};
}

std::expected<void, std::string> Win32DockWindowControl::focus_dock_window()
{
    if (auto ok = check_window(); !ok)
        return ok;
    if (!SetForegroundWindow(m_window))
        return std::unexpected(std::string("the system kept another window in the foreground"));
    SetFocus(m_window);
    return {};
}

std::expected<void, std::string> Win32DockWindowControl::set_dock_taskbar_button(TaskbarButton button)
{
    if (auto ok = check_window(); !ok)
        return ok;
    os::win32::ComPtr<ITaskbarList> taskbar;
    HRESULT result
        = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList, taskbar.put_void());
    if (FAILED(result))
        return std::unexpected(hresult_text(result));
    result = taskbar->HrInit();
    if (FAILED(result))
        return std::unexpected(hresult_text(result));
    result = button == TaskbarButton::Removed ? taskbar->DeleteTab(m_window) : taskbar->AddTab(m_window);
    if (FAILED(result))
        return std::unexpected(hresult_text(result));
    return {};
}

} // namespace nimbradock::shell::win32
