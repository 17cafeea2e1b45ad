#include "shell/win32/hidden_window.h"

#include "os/io/system_error_text.h"

namespace nimbradock::shell::win32 {
namespace {

constexpr const wchar_t* kClassName = L"NimbraDockHiddenWindow";

bool register_class()
{
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    // Registered once per process; a second registration reports that the class exists.
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

std::string last_error_text()
{
    return os::io::system_error_text(static_cast<int>(GetLastError()));
}

HiddenWindow::HiddenWindow(Handler handler)
    : m_handler(std::move(handler))
{
}

std::expected<std::unique_ptr<HiddenWindow>, std::string> HiddenWindow::create(WindowKind kind, Handler handler)
{
    if (!register_class())
        return std::unexpected(last_error_text());
    std::unique_ptr<HiddenWindow> owner(new HiddenWindow(std::move(handler)));
    const HWND parent = kind == WindowKind::MessageOnly ? HWND_MESSAGE : nullptr;
    const DWORD ex_style = kind == WindowKind::HiddenTopLevel ? WS_EX_TOOLWINDOW : 0;
    HWND window = CreateWindowExW(
        ex_style, kClassName, L"NimbraDock", WS_POPUP, 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return std::unexpected(last_error_text());
    owner->m_window = window;
    // From here on our procedure answers; the window's first messages went to the default one.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner.get()));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HiddenWindow::procedure));
    return owner;
}

HiddenWindow::~HiddenWindow()
{
    if (!m_window)
        return;
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

LRESULT CALLBACK HiddenWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    auto* owner = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner && owner->m_handler) {
        try {
            if (const auto answer = owner->m_handler(message, wparam, lparam))
                return *answer;
        } catch (...) {
            // Nothing crosses back into the system's dispatch.
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace nimbradock::shell::win32
