#pragma once
// What the dock process does around its window's life, as the shell reports it: place the bar
// before the window is first shown, start the window watcher once it is, re-place the bar when
// the scale changes, and on every way out end the work that would hold the process: a sign-in
// attempt waiting on the blocking pool is cancelled, the watcher stops and the screen
// reservation is given back. Main thread.

#include <memory>

#include "app/app_context.h"
#include "app/window_watcher_thread.h"

namespace nimbradock {

class DockLifecycle {
public:
    // Keep this object as long as `app`, and destroy it first.
    explicit DockLifecycle(AppContext& app);
    ~DockLifecycle();
    DockLifecycle(const DockLifecycle&) = delete;
    DockLifecycle& operator=(const DockLifecycle&) = delete;

    // The dock window exists and is about to be shown; it becomes the window the dock commands act on.
    void before_dock_shown(os::WindowHandle window);
    // The start of background work.
    void after_dock_shown();
    // The dock window's scale factor changed.
    void dock_scale_changed();
    // Every way out (window closed or destroyed, run loop ended, tray Quit, a stop signal), before
    // the pools are joined: background work ends and the reservation goes. Safe to repeat.
    void way_out();

private:
    AppContext& m_app;
    std::unique_ptr<WatcherThread> m_watcher;
};

// Every way out calls this before the pools are joined; safe to call more than once.
void end_dock_work(AppContext& app);

} // namespace nimbradock
