#include "shell/win32/tray_and_hot_keys.h"

#include <ostream>

namespace nimbradock::shell::win32 {

TrayAndHotKeys::TrayAndHotKeys(AppContext& app, EventEmitter& events, TrayQuit& quit, HICON icon, std::ostream& err)
    : m_app(app)
{
    auto tray = Win32Tray::create(icon,
        { .on_icon = [&app](const TrayIconEvent& event) { on_tray_icon_event(event, app.dock.window_control); },
            .on_item = [&app, &quit](std::string_view id) { on_tray_menu_item(id, app.dock.window_control, quit); } });
    if (tray) {
        m_tray = std::move(*tray);
        app.tray = m_tray.get();
    } else {
        err << "failed to create tray icon: " << tray.error() << std::endl;
    }
    auto hot_keys = Win32HotKeys::create([&app, &events](const Shortcut& shortcut, KeyState state) {
        on_shortcut(shortcut, state, { app.shortcuts, events, app.dock.window_control });
    });
    if (hot_keys) {
        m_hot_keys = std::move(*hot_keys);
        app.shortcut_system = m_hot_keys.get();
    } else {
        err << "nimbradock: global shortcuts not available: " << hot_keys.error() << std::endl;
    }
}

TrayAndHotKeys::~TrayAndHotKeys()
{
    m_app.tray = nullptr;
    m_app.shortcut_system = nullptr;
}

} // namespace nimbradock::shell::win32
