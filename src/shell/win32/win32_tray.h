#pragma once
// The tray on Windows: one notification-area icon (Shell_NotifyIconW) on a hidden window of its
// own, with the menu "Show / hide Dock", separator, "Quit" on a right click. When Explorer
// starts again (after a crash or a restart) it broadcasts the taskbar-created message and the
// icon is added again as it was.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/tray.h"
#include "shell/win32/hidden_window.h"

// After <windows.h>, which hidden_window.h brings.
#include <shellapi.h>

namespace nimbradock::shell::win32 {

class Win32Tray final : public TrayIcon {
public:
    struct Handlers {
        std::function<void(const TrayIconEvent&)> on_icon;
        std::function<void(std::string_view id)> on_item;
    };

    // The icon is added hidden, with the tooltip "NimbraDock" and the default menu. `icon` is
    // shared (never destroyed here). Main thread.
    static std::expected<std::unique_ptr<Win32Tray>, std::string> create(HICON icon, Handlers handlers);
    ~Win32Tray() override;
    Win32Tray(const Win32Tray&) = delete;
    Win32Tray& operator=(const Win32Tray&) = delete;

    std::expected<void, std::string> set_menu(const TrayMenuLabels& labels) override;
    std::expected<void, std::string> set_visible(bool visible) override;

    // The window and id the notification area knows the icon by.
    HWND window() const { return m_window ? m_window->handle() : nullptr; }
    static constexpr UINT kIconId = 1;

private:
    Win32Tray(HICON icon, Handlers handlers);
    std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);
    NOTIFYICONDATAW icon_data(UINT flags) const;
    bool add_icon();
    void show_menu();

    HICON m_icon;
    Handlers m_handlers;
    TrayMenuLabels m_labels;
    bool m_visible = false;
    UINT m_taskbar_created = 0;
    std::unique_ptr<HiddenWindow> m_window;
};

} // namespace nimbradock::shell::win32
