#include "app/tray.h"

namespace nimbradock {

std::vector<TrayMenuEntry> tray_menu(const TrayMenuLabels& labels)
{
    return {
        { kTrayToggleItem, labels.toggle_dock },
        { {}, {} },
        { kTrayQuitItem, labels.quit },
    };
}

void toggle_dock_window(DockWindowControl* dock_window)
{
    if (!dock_window)
        return;
    const bool minimized = dock_window->is_dock_window_minimized().value_or(false);
    const bool visible = dock_window->is_dock_window_visible().value_or(true);
    if (visible && !minimized) {
        dock_window->minimize_dock_window();
        return;
    }
    // Each step goes ahead whatever the one before answered.
    (void)dock_window->show_dock_window();
    (void)dock_window->restore_dock_window();
    (void)dock_window->focus_dock_window();
}

void on_tray_icon_event(const TrayIconEvent& event, DockWindowControl* dock_window)
{
    if (event.kind == TrayEventKind::Click && event.button == MouseButton::Left && event.state == ButtonState::Up)
        toggle_dock_window(dock_window);
}

void on_tray_menu_item(std::string_view id, DockWindowControl* dock_window, TrayQuit& quit)
{
    if (id == kTrayToggleItem)
        toggle_dock_window(dock_window);
    else if (id == kTrayQuitItem)
        quit.quit();
}

std::expected<void, std::string> set_tray_mode(TrayIcon* tray, DockWindowControl* dock_window, bool enabled,
    const std::optional<std::string>& toggle_label, const std::optional<std::string>& quit_label)
{
    if (!tray)
        return std::unexpected(std::string(kTrayUnavailable));
    // One label alone keeps the menu as it is: the view always sends both.
    if (toggle_label && quit_label) {
        if (auto menu = tray->set_menu({ *toggle_label, *quit_label }); !menu)
            return menu;
    }
    if (auto shown = tray->set_visible(enabled); !shown)
        return shown;
    if (dock_window)
        return dock_window->set_dock_taskbar_button(enabled ? TaskbarButton::Removed : TaskbarButton::Shown);
    return {};
}

} // namespace nimbradock
