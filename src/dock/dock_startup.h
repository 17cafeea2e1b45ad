#pragma once
// What the application shell calls to place the dock window: once at start-up, before the window
// is shown, and again whenever the window's scale factor changes. On every way out (the dock
// window closed or destroyed, the tray's Quit, the end of the run loop) the shell calls
// release_app_bar (dock/app_bar.h).

#include "dock/dock_context.h"

namespace nimbradock {

// The first placement: the bar along the stored edge (top at start), with the stored thickness,
// topmost and without taking the focus. Also makes `window` the dock window the placement
// commands act on. False when `window` is no window.
bool place_dock_at_startup(DockContext& dock, os::WindowHandle window);

// The dock window moved to a monitor with another DPI, or the DPI changed: the dock is placed
// again at the new scale, keeping its placement (bar, whole area or covered).
void on_dock_scale_changed(DockContext& dock);

} // namespace nimbradock
