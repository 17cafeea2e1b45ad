#pragma once
// The dock in the notification area: the tray icon, its menu and tray mode, and the one
// show-or-hide operation the tray and the "toggle-dock" shortcut share.
//
// The icon is created once at start-up, hidden, by the shell (which owns it); the view turns tray
// mode on or off with set_tray_mode. A left click on the icon, or the menu's first entry, shows
// or hides the dock; the menu's last entry quits.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/dock_context.h"

namespace nimbradock {

inline constexpr std::string_view kTrayIconId = "dock-tray";
inline constexpr std::string_view kTrayTooltip = "NimbraDock";
inline constexpr std::string_view kTrayToggleItem = "tray-toggle-dock";
inline constexpr std::string_view kTrayQuitItem = "tray-quit";
inline constexpr std::string_view kTrayUnavailable = "tray not available";

struct TrayMenuLabels {
    std::string toggle_dock = "Show / hide Dock";
    std::string quit = "Quit";
};

// One entry of the tray menu: an item with its id and label, or a separator (empty id).
struct TrayMenuEntry {
    std::string_view id;
    std::string label;
    bool separator() const { return id.empty(); }
};

// The menu in its order: the toggle item, a separator, the quit item.
std::vector<TrayMenuEntry> tray_menu(const TrayMenuLabels& labels);

// The tray icon as a shell provides it. Main thread. Failures carry the tray facility's error.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Replaces the menu (the entries of tray_menu(labels)).
    virtual std::expected<void, std::string> set_menu(const TrayMenuLabels& labels) = 0;
    virtual std::expected<void, std::string> set_visible(bool visible) = 0;
};

enum class MouseButton { Left, Right, Middle, Other };
enum class ButtonState { Down, Up };
enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };

struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

// What a menu entry asks the process to do when it is not a dock-window matter.
class TrayQuit {
public:
    virtual ~TrayQuit() = default;
    // Releases the screen reservation, lets the shell clean up (tray icon, windows) and ends the
    // process with exit code 0.
    virtual void quit() = 0;
};

// Shows or hides the dock: a dock window shown and not minimised is minimised (never hidden: the
// view follows the minimised state); otherwise it is shown, restored and given the focus, each
// step tried even when the one before failed. Nothing without a dock window.
void toggle_dock_window(DockWindowControl* dock_window);

// A left-button click, released, toggles the dock; every other tray event is ignored.
void on_tray_icon_event(const TrayIconEvent& event, DockWindowControl* dock_window);

// "tray-toggle-dock" toggles the dock; "tray-quit" quits; any other id is ignored.
void on_tray_menu_item(std::string_view id, DockWindowControl* dock_window, TrayQuit& quit);

// set_tray_mode: "tray not available" without a tray; a new menu when both labels are given;
// the icon shown in tray mode, hidden outside it; the dock's taskbar button removed in tray mode
// and restored outside it.
std::expected<void, std::string> set_tray_mode(TrayIcon* tray, DockWindowControl* dock_window, bool enabled,
    const std::optional<std::string>& toggle_label, const std::optional<std::string>& quit_label);

} // namespace nimbradock
