#include "shell/win32/dock_host_window.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "app/resources/app_resources.h"
#include "os/win32/dwm_calls.h"
// clang-format off
#include "shell/win32/com_callback.h"
#include <shobjidl.h>
// clang-format on

namespace nimbradock::shell::win32 {
namespace {

// IDC_ARROW, which this build's headers declare as a narrow text.
constexpr WORD kArrowCursor = 32512;
constexpr const wchar_t* kClassName = L"NimbraDockWindow";

} // namespace

std::expected<void, std::string> DockHostWindow::register_class()
{
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
    window_class.hIcon = app_icon(SM_CXICON, SM_CYICON);
    window_class.hIconSm = app_icon(SM_CXSMICON, SM_CYSMICON);
    // Black is what the desktop composer reads as fully transparent in a client area that the
    // frame is extended into: the page paints its own surfaces on a transparent body.
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = kClassName;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return std::unexpected(
            "cannot register the dock window class: " + hresult_text(HRESULT_FROM_WIN32(GetLastError())));
    return {};
}

void call_hook(const std::function<void()>& hook, const char* what) noexcept
{
    if (hook)
        session::run_guarded(std::cerr, what, hook);
}

HICON app_icon(int metric_x, int metric_y)
{
    // LR_SHARED: the system keeps one copy for the process and frees it at the end.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(NIMBRADOCK_ICON_RESOURCE),
        IMAGE_ICON, GetSystemMetrics(metric_x), GetSystemMetrics(metric_y), LR_SHARED));
}

DockHostWindow::DockHostWindow(session::DockSession& session, DockWindowEvents events)
    : m_session(session)
    , m_events(std::move(events))
{
}

std::expected<std::unique_ptr<DockHostWindow>, std::string> DockHostWindow::create(
    const WindowTableEntry& wanted, session::DockSession& session, DockWindowEvents events)
{
    if (auto registered = register_class(); !registered)
        return std::unexpected(registered.error());
    std::unique_ptr<DockHostWindow> dock(new DockHostWindow(session, std::move(events)));
    const std::wstring title = wide_of(wanted.title);
    // The table's size is logical; the first placement sets the real rectangle before the
    // window is shown, so the system DPI is good enough for this first guess.
    const UINT dpi = GetDpiForSystem();
    const int width = MulDiv(wanted.width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const int height = MulDiv(wanted.height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | (wanted.decorated ? WS_CAPTION | WS_THICKFRAME : 0);
    HWND window = CreateWindowExW(0, kClassName, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
        nullptr, nullptr, GetModuleHandleW(nullptr), dock.get());
    if (!window)
        return std::unexpected("cannot create the dock window: " + hresult_text(HRESULT_FROM_WIN32(GetLastError())));
    if (wanted.transparent) {
        // The whole client area becomes frame: where the page leaves it transparent, the desktop
        // shows through. Without the desktop composer (Wine) this fails and the window is opaque.
        const MARGINS sheet { -1, -1, -1, -1 };
        os::win32::dwm_extend_frame_into_client_area(window, sheet);
    }
    return dock;
}

DockHostWindow::~DockHostWindow()
{
    if (!m_window)
        return;
    // Taken down by the shell, not by the user: no hooks and events any more.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

void DockHostWindow::show()
{
    // The first placement has already shown it without activation; this only makes sure.
    if (m_window)
        ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

void DockHostWindow::close_dock_window()
{
    if (m_window)
        PostMessageW(m_window, WM_CLOSE, 0, 0);
}

void DockHostWindow::minimize_dock_window()
{
    if (m_window)
        ShowWindow(m_window, SW_MINIMIZE);
}

namespace {

std::unexpected<std::string> window_gone()
{
    return std::unexpected(std::string("the dock window is gone"));
}

} // namespace

std::expected<bool, std::string> DockHostWindow::is_dock_window_visible()
{
    if (!m_window)
        return window_gone();
    return IsWindowVisible(m_window) != FALSE;
}

std::expected<bool, std::string> DockHostWindow::is_dock_window_minimized()
{
    if (!m_window)
        return window_gone();
    return IsIconic(m_window) != FALSE;
}

std::expected<void, std::string> DockHostWindow::show_dock_window()
{
    if (!m_window)
        return window_gone();
    // Shown as it was, without taking the focus: the focus is a step of its own.
    ShowWindow(m_window, SW_SHOWNA);
    return {};
}

std::expected<void, std::string> DockHostWindow::restore_dock_window()
{
    if (!m_window)
        return window_gone();
    if (IsIconic(m_window))
        ShowWindow(m_window, SW_RESTORE);
    return {};
}

std::expected<void, std::string> DockHostWindow::focus_dock_window()
{
    if (!m_window)
        return window_gone();
    if (!SetForegroundWindow(m_window))
        return std::unexpected(std::string("the system kept another window in the foreground"));
    return {};
}

std::expected<void, std::string> DockHostWindow::hide_dock_window()
{
    if (!m_window)
        return window_gone();
    ShowWindow(m_window, SW_HIDE);
    return {};
}

namespace {

constexpr UINT kMoveFlags = SWP_NOZORDER | SWP_NOACTIVATE;

} // namespace

std::expected<void, std::string> DockHostWindow::move_dock_window(int x, int y)
{
    if (!m_window)
        return window_gone();
    SetWindowPos(m_window, nullptr, x, y, 0, 0, kMoveFlags | SWP_NOSIZE);
    return {};
}

std::expected<void, std::string> DockHostWindow::resize_dock_window(int width, int height)
{
    if (!m_window)
        return window_gone();
    SetWindowPos(m_window, nullptr, 0, 0, width, height, kMoveFlags | SWP_NOMOVE);
    return {};
}

std::expected<void, std::string> DockHostWindow::keep_dock_window_above(bool above)
{
    if (!m_window)
        return window_gone();
    SetWindowPos(m_window, above ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return {};
}

std::expected<void, std::string> DockHostWindow::let_clicks_through_dock_window(bool through)
{
    if (!m_window)
        return window_gone();
    // Clicks fall through a window that is layered and transparent to hit tests; a layered
    // window shows only once its attributes are set, hence fully opaque.
    const LONG_PTR ex_style = GetWindowLongPtrW(m_window, GWL_EXSTYLE);
    const LONG_PTR bits = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    SetWindowLongPtrW(m_window, GWL_EXSTYLE, through ? (ex_style | bits) : (ex_style & ~bits));
    if (through)
        SetLayeredWindowAttributes(m_window, 0, 255, LWA_ALPHA);
    return {};
}

std::expected<void, std::string> DockHostWindow::set_dock_taskbar_button(TaskbarButton button)
{
    if (!m_window)
        return window_gone();
    ComPtr<ITaskbarList> taskbar;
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

LRESULT CALLBACK DockHostWindow::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* dock = static_cast<DockHostWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        dock->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dock));
    }
    auto* dock = reinterpret_cast<DockHostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!dock)
        return DefWindowProcW(window, message, wparam, lparam);
    return dock->handle(message, wparam, lparam);
}

LRESULT DockHostWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_CLOSE:
        // Close requested: the reservation goes first; the close itself goes ahead.
        m_session.end();
        DestroyWindow(m_window);
        return 0;
    case WM_DESTROY: {
        m_session.end();
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        m_window = nullptr;
        call_hook(m_events.gone, "ending after the dock window closed");
        return 0;
    }
    case WM_DPICHANGED:
        // The placement decides the rectangle at the new scale; the system's suggestion is not
        // taken.
        m_session.scale_changed();
        return 0;
    case WM_SIZE:
        call_hook(m_events.resized, "fitting the page to the dock window");
        return 0;
    case WM_SETFOCUS:
        call_hook(m_events.focused, "giving the page the focus");
        return 0;
    default:
        if (m_events.other_message)
            call_hook([&] { m_events.other_message(message, wparam); }, "telling the desktop's change");
        return DefWindowProcW(m_window, message, wparam, lparam);
    }
}

} // namespace nimbradock::shell::win32
