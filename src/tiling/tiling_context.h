#pragma once
// What the tiling engine works with: the desktop, the window model (elevation, capture, the
// recently placed windows) and the dock, whose strip the tiling area leaves free and which
// tiling collapses back to its bar.

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "channel/command_types.h"
#include "dock/dock_context.h"
#include "tiling/tiling_roles.h"
#include "window_model/window_model.h"

namespace nimbradock::tiling {

// Starts a thread that runs `body`; nothing when the system cannot start one.
using ThreadStarter = std::function<std::optional<std::jthread>(std::function<void()> body)>;

// The system's threads: nothing when std::thread cannot be started.
std::optional<std::jthread> start_system_thread(std::function<void()> body);

struct TilingContext {
    TilingContext(const TilingRoles& desktop_, wm::WindowModel& windows_, DockContext& dock_)
        : desktop(desktop_)
        , windows(windows_)
        , dock(dock_)
    {
    }

    TilingRoles desktop;
    wm::WindowModel& windows;
    DockContext& dock;
    // Starts the thread that takes thumbnails while the windows move.
    ThreadStarter start_thread = start_system_thread;
};

// Records the windows of `slots` as the windows tiling placed last (capture then leaves them on
// screen) and makes those left fully transparent visible again; answers their handles.
std::vector<os::WindowHandle> take_over_windows(TilingContext& tiling, const std::vector<TileSlot>& slots);

} // namespace nimbradock::tiling
