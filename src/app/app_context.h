#pragma once
// Everything one process (or one command-line invocation, or one test) works with: the desktop,
// the event emitter, the pools, the window model and the dock. Command bodies reach only the
// part they use.

#include <memory>

#include "app/global_shortcuts.h"
#include "app/tray.h"
#include "apps/apps_context.h"
#include "channel/background_threads.h"
#include "channel/event_emitter.h"
#include "channel/executor.h"
#include "dock/dock_context.h"
#include "os/autostart.h"
#include "os/desktop.h"
#include "tiling/tiling_context.h"
#include "window_model/window_model.h"

namespace nimbradock {

struct AppContext {
    AppContext(os::Desktop& desktop_, EventEmitter& events_, Executor& executor_);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    os::Desktop& desktop;
    EventEmitter& events;
    Executor& executor;
    // The capture sizes thumbnails by the dock's bar thickness, read when it captures.
    wm::WindowModel windows;
    DockContext dock;
    // Tiling works with the window model and the dock above.
    tiling::TilingContext tiling;
    // The catalogue and launching: the dock above, and tiling to place launched windows.
    apps::AppsContext apps;
    // The tray icon and the system's shortcut registration belong to the GUI shell, which lends
    // them once they exist; the command line has neither.
    TrayIcon* tray = nullptr;
    ShortcutSystem* shortcut_system = nullptr;
    ShortcutRegistry shortcuts;
    std::unique_ptr<os::Autostart> autostart = os::make_system_autostart();
    // Declared last: its threads use everything above and are joined before it goes.
    BackgroundThreads background;
};

} // namespace nimbradock
