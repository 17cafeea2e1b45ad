#pragma once
// The window model of one desktop: which windows are application windows and how they are
// described, the windows tiling placed last, and the pictures of windows.

#include "window_model/capture.h"
#include "window_model/discovery.h"
#include "window_model/recently_placed.h"
#include "window_model/window_model_roles.h"

namespace nimbradock::wm {

struct WindowModel {
    // `bar_sizes` is first read when a thumbnail is taken, not here.
    WindowModel(const WindowModelRoles& desktop_, BarSizes bar_sizes)
        : desktop(desktop_)
        , discovery(desktop_.queries, desktop_.processes)
        , capture(desktop_, discovery, recently_placed, std::move(bar_sizes))
    {
    }
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    WindowModelRoles desktop;
    Discovery discovery;
    // The windows tiling placed last; capture leaves them on screen.
    RecentlyPlaced recently_placed;
    Capture capture;
};

} // namespace nimbradock::wm
