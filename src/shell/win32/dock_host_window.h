#pragma once
// The dock window on Windows, made from the window table's entry: a popup window without caption
// or border whose client area the webview fills. It reports its life to the dock session: a
// close request or its destruction takes the way out (the reservation goes; the close itself is
// not prevented), a DPI change places the dock again at the new scale.

#include <expected>
#include <functional>
#include <string>

#include "os/win32/windows_api.h"
#include "session/dock_session.h"
#include "shell/window_table.h"

namespace nimbradock::shell::win32 {

struct DockWindowEvents {
    std::function<void()> resized; // the client area changed size
    std::function<void()> focused; // the window took the keyboard focus
    std::function<void()> gone; // WM_DESTROY, after the session's way out
    // Every other message, before the default handling: the system's broadcasts of desktop
    // changes reach top-level windows this way.
    std::function<void(UINT message, WPARAM wparam)> other_message;
};

class DockHostWindow final : public DockWindowControl {
public:
    // Creates the window hidden. The error is the system's reason.
    static std::expected<std::unique_ptr<DockHostWindow>, std::string> create(
        const WindowTableEntry& wanted, session::DockSession& session, DockWindowEvents events);
    ~DockHostWindow() override;
    DockHostWindow(const DockHostWindow&) = delete;
    DockHostWindow& operator=(const DockHostWindow&) = delete;

    // Null once the window is gone.
    HWND window() const { return m_window; }
    void show();

    void close_dock_window() override;
    void minimize_dock_window() override;
    // "the dock window is gone" once it is.
    std::expected<bool, std::string> is_dock_window_visible() override;
    std::expected<bool, std::string> is_dock_window_minimized() override;
    std::expected<void, std::string> show_dock_window() override;
    std::expected<void, std::string> restore_dock_window() override;
    std::expected<void, std::string> focus_dock_window() override;
    // Through the taskbar's own interface (ITaskbarList), which needs COM on the calling thread.
    std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton button) override;
    std::expected<void, std::string> hide_dock_window() override;
    std::expected<void, std::string> move_dock_window(int x, int y) override;
    std::expected<void, std::string> resize_dock_window(int width, int height) override;
    std::expected<void, std::string> keep_dock_window_above(bool above) override;
    std::expected<void, std::string> let_clicks_through_dock_window(bool through) override;

private:
    DockHostWindow(session::DockSession& session, DockWindowEvents events);
    static std::expected<void, std::string> register_class();
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND m_window = nullptr;
    session::DockSession& m_session;
    DockWindowEvents m_events;
};

// The program's icon at the system's size for `metric_x`/`metric_y` (SM_CXICON, SM_CXSMICON...),
// shared by the process: it is never destroyed.
HICON app_icon(int metric_x, int metric_y);

// Runs a step of the shell's own, reporting what it throws on standard error as the session's steps are.
void call_hook(const std::function<void()>& hook, const char* what) noexcept;

} // namespace nimbradock::shell::win32
