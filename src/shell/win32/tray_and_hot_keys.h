#pragma once
// The Win32 shell's tray and global shortcuts, wired to the commands: the shell creates this in
// its setup (before the dock window), and it lends the tray and the hot keys to the command
// bodies for as long as it lives. Tray events and shortcut presses act on whatever dock window
// app.dock.window_control names when they arrive.

#include <iosfwd>
#include <memory>

#include "app/app_context.h"
#include "shell/win32/win32_hot_keys.h"
#include "shell/win32/win32_tray.h"

namespace nimbradock::shell::win32 {

class TrayAndHotKeys {
public:
    // The tray icon is created hidden; when that fails the line "failed to create tray icon: "
    // and the reason go to `err` and the dock goes on without a tray. `icon` is shared, never
    // destroyed here. `events` carries the shortcut events to the page; `quit` ends the process
    // for the tray's "Quit". Main thread.
    TrayAndHotKeys(AppContext& app, EventEmitter& events, TrayQuit& quit, HICON icon, std::ostream& err);
    ~TrayAndHotKeys();
    TrayAndHotKeys(const TrayAndHotKeys&) = delete;
    TrayAndHotKeys& operator=(const TrayAndHotKeys&) = delete;

    Win32Tray* tray() const { return m_tray.get(); }
    Win32HotKeys* hot_keys() const { return m_hot_keys.get(); }

private:
    AppContext& m_app;
    std::unique_ptr<Win32Tray> m_tray;
    std::unique_ptr<Win32HotKeys> m_hot_keys;
};

} // namespace nimbradock::shell::win32
