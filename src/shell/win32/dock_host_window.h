#pragma once
// The dock window on Windows, made from the window table's entry: a popup window without caption
// or border whose client area the webview fills. It reports its life to the shell's hooks: a
// close request or its destruction takes the way out (the reservation goes; the close itself is
// not prevented), a DPI change places the dock again at the new scale.

#include <expected>
#include <functional>
#include <string>

#include "app/app_context.h"
#include "os/win32/windows_api.h"
#include "shell/window_table.h"

namespace nimbradock::shell::win32 {

struct DockWindowEvents {
    std::function<void()> resized; // the client area changed size
    std::function<void()> focused; // the window took the keyboard focus
    std::function<void()> gone; // WM_DESTROY, after the hooks' way out
};

class DockHostWindow final : public DockWindowControl {
public:
    // Creates the window hidden. The error is the system's reason.
    static std::expected<std::unique_ptr<DockHostWindow>, std::string> create(
        const WindowTableEntry& wanted, ShellHooks& hooks, DockWindowEvents events);
    ~DockHostWindow() override;
    DockHostWindow(const DockHostWindow&) = delete;
    DockHostWindow& operator=(const DockHostWindow&) = delete;

    // Null once the window is gone.
    HWND window() const { return m_window; }
    void show();

    void close_dock_window() override;
    void minimize_dock_window() override;

private:
    DockHostWindow(ShellHooks& hooks, DockWindowEvents events);
    static std::expected<void, std::string> register_class();
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND m_window = nullptr;
    ShellHooks& m_hooks;
    DockWindowEvents m_events;
};

// The program's icon at the system's size for `metric_x`/`metric_y` (SM_CXICON, SM_CXSMICON...),
// shared by the process: it is never destroyed.
HICON app_icon(int metric_x, int metric_y);

// Runs a hook of the shell, reporting what it throws on standard error.
void call_hook(const std::function<void()>& hook, const char* what) noexcept;

} // namespace nimbradock::shell::win32
