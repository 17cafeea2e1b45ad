#include "shell/win32/win32_tray.h"

#include <vector>

#include "shell/win32/utf8_text.h"

namespace nimbradock::shell::win32 {
namespace {

constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kFirstItemCommand = 1;

// The mouse message the icon reported, as a tray event; nothing for what is no mouse event.
std::optional<TrayIconEvent> icon_event(UINT mouse)
{
    using enum TrayEventKind;
    switch (mouse) {
    case WM_LBUTTONDOWN:
        return TrayIconEvent { Click, MouseButton::Left, ButtonState::Down };
    case WM_LBUTTONUP:
        return TrayIconEvent { Click, MouseButton::Left, ButtonState::Up };
    case WM_RBUTTONDOWN:
        return TrayIconEvent { Click, MouseButton::Right, ButtonState::Down };
    case WM_RBUTTONUP:
        return TrayIconEvent { Click, MouseButton::Right, ButtonState::Up };
    case WM_MBUTTONDOWN:
        return TrayIconEvent { Click, MouseButton::Middle, ButtonState::Down };
    case WM_MBUTTONUP:
        return TrayIconEvent { Click, MouseButton::Middle, ButtonState::Up };
    case WM_LBUTTONDBLCLK:
        return TrayIconEvent { DoubleClick, MouseButton::Left, ButtonState::Up };
    case WM_MOUSEMOVE:
        return TrayIconEvent { Move, MouseButton::Left, ButtonState::Up };
    default:
        return std::nullopt;
    }
}

} // namespace

Win32Tray::Win32Tray(HICON icon, Handlers handlers)
    : m_icon(icon)
    , m_handlers(std::move(handlers))
    , m_taskbar_created(RegisterWindowMessageW(L"TaskbarCreated"))
{
}

std::expected<std::unique_ptr<Win32Tray>, std::string> Win32Tray::create(HICON icon, Handlers handlers)
{
    std::unique_ptr<Win32Tray> tray(new Win32Tray(icon, std::move(handlers)));
    auto window = HiddenWindow::create(
        WindowKind::HiddenTopLevel, [raw = tray.get()](UINT message, WPARAM wparam, LPARAM lparam) {
            return raw->handle(message, wparam, lparam);
        });
    if (!window)
        return std::unexpected(window.error());
    tray->m_window = std::move(*window);
    // Explorer runs at a lower integrity level than an elevated dock: without this its broadcast
    // would be filtered out and the icon would not come back after a restart.
    if (tray->m_taskbar_created != 0)
        ChangeWindowMessageFilterEx(tray->window(), tray->m_taskbar_created, MSGFLT_ALLOW, nullptr);
    if (!tray->add_icon())
        return std::unexpected("the notification area refused the icon: " + last_error_text());
    return tray;
}

Win32Tray::~Win32Tray()
{
    if (!m_window)
        return;
    NOTIFYICONDATAW data = icon_data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

NOTIFYICONDATAW Win32Tray::icon_data(UINT flags) const
{
    NOTIFYICONDATAW data {};
    data.cbSize = sizeof data;
    data.hWnd = window();
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
}

bool Win32Tray::add_icon()
{
    NOTIFYICONDATAW data = icon_data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE);
    data.uCallbackMessage = kIconMessage;
    data.hIcon = m_icon;
    const std::wstring tip = wide_of(kTrayTooltip);
    tip.copy(data.szTip, std::size(data.szTip) - 1);
    data.dwState = m_visible ? 0 : NIS_HIDDEN;
    data.dwStateMask = NIS_HIDDEN;
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

std::expected<void, std::string> Win32Tray::set_menu(const TrayMenuLabels& labels)
{
    // The menu is built from the labels each time it opens; here they are only kept.
    m_labels = labels;
    return {};
}

std::expected<void, std::string> Win32Tray::set_visible(bool visible)
{
    NOTIFYICONDATAW data = icon_data(NIF_STATE);
    data.dwState = visible ? 0 : NIS_HIDDEN;
    data.dwStateMask = NIS_HIDDEN;
    if (!Shell_NotifyIconW(NIM_MODIFY, &data))
        return std::unexpected("the notification area refused the change: " + last_error_text());
    m_visible = visible;
    return {};
}

void Win32Tray::show_menu()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    const std::vector<TrayMenuEntry> entries = tray_menu(m_labels);
    UINT command = kFirstItemCommand;
    for (const TrayMenuEntry& entry : entries) {
        if (entry.separator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(menu, MF_STRING, command++, wide_of(entry.label).c_str());
    }
    POINT cursor {};
    GetCursorPos(&cursor);
    // The menu closes when the user clicks elsewhere only if its window is in front, and the
    // posted null message lets it close at once after a choice.
    SetForegroundWindow(window());
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window(), nullptr));
    PostMessageW(window(), WM_NULL, 0, 0);
    DestroyMenu(menu);
    command = kFirstItemCommand;
    for (const TrayMenuEntry& entry : entries) {
        if (entry.separator())
            continue;
        if (command++ == chosen && m_handlers.on_item)
            m_handlers.on_item(entry.id);
    }
}

std::optional<LRESULT> Win32Tray::handle(UINT message, WPARAM, LPARAM lparam)
{
    if (message == m_taskbar_created && m_taskbar_created != 0) {
        // Explorer started again without our icon: add it again as it was.
        add_icon();
        return 0;
    }
    if (message != kIconMessage)
        return std::nullopt;
    const UINT mouse = LOWORD(lparam);
    if (const auto event = icon_event(mouse); event && m_handlers.on_icon)
        m_handlers.on_icon(*event);
    if (mouse == WM_RBUTTONUP)
        show_menu();
    return 0;
}

} // namespace nimbradock::shell::win32
