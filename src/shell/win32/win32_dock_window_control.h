#pragma once
// What the tray, the shortcuts and tray mode do to the dock window on Windows, given only its
// handle. The Win32 shell's dock window hands this out as its DockWindowControl.

#include "dock/dock_context.h"
#include "os/win32/windows_api.h"

namespace nimbradock::shell::win32 {

class Win32DockWindowControl final : public DockWindowControl {
public:
    explicit Win32DockWindowControl(HWND window)
        : m_window(window)
    {
    }

    void close_dock_window() override;
    void minimize_dock_window() override;
    std::expected<bool, std::string> is_dock_window_visible() override;
    std::expected<bool, std::string> is_dock_window_minimized() override;
    std::expected<void, std::string> show_dock_window() override;
    std::expected<void, std::string> restore_dock_window() override;
    std::expected<void, std::string> focus_dock_window() override;
    // Through the taskbar's own interface (ITaskbarList), which needs COM on the calling thread.
    std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton button) override;

private:
    std::expected<void, std::string> check_window() const;

    HWND m_window;
};

} // namespace nimbradock::shell::win32
