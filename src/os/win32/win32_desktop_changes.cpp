// Desktop changes as the dock window's messages tell them.

#include <optional>

#include "os/win32/win32_desktop.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {
namespace {

// The message the shell broadcasts to top-level windows when the taskbar is created again.
UINT taskbar_created_message()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

std::optional<DesktopChange> change_of_message(std::uint32_t message, std::uintptr_t wparam)
{
    switch (message) {
    case WM_DISPLAYCHANGE:
        return DesktopChange::DisplayChanged;
    case WM_SETTINGCHANGE:
        if (wparam == SPI_SETWORKAREA)
            return DesktopChange::WorkAreaChanged;
        return std::nullopt;
    case WM_POWERBROADCAST:
        // Sent on every resume; PBT_APMRESUMESUSPEND follows only when a user woke the machine.
        if (wparam == PBT_APMRESUMEAUTOMATIC)
            return DesktopChange::Resumed;
        return std::nullopt;
    default:
        break;
    }
    const UINT taskbar_created = taskbar_created_message();
    if (taskbar_created != 0 && message == taskbar_created)
        return DesktopChange::TaskbarRestarted;
    return std::nullopt;
}

} // namespace

void Win32Desktop::set_change_listener(DesktopChangeListener listener)
{
    m_changes.set(std::move(listener));
}

bool Win32Desktop::notify_message(std::uint32_t message, std::uintptr_t wparam)
{
    const auto change = change_of_message(message, wparam);
    if (change)
        m_changes.tell(*change);
    return change.has_value();
}

void Win32Desktop::notify(DesktopChange change)
{
    m_changes.tell(change);
}

} // namespace nimbradock::os::win32
