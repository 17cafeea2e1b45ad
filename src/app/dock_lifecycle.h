#pragma once
// What the dock process does around its window's life, as the shell reports it: place the bar
// before the window is first shown, start the window watcher once it is, re-place the bar when
// the scale changes, and on every way out end the work that would hold the process: a sign-in
// attempt waiting on the blocking pool is cancelled, the watcher stops and the screen
// reservation is given back.

#include <memory>

#include "app/app_context.h"
#include "app/window_watcher_thread.h"

namespace nimbradock {

class DockLifecycle {
public:
    // Fills in `app.hooks`; keep this object as long as `app`, and destroy it first.
    explicit DockLifecycle(AppContext& app);
    ~DockLifecycle();
    DockLifecycle(const DockLifecycle&) = delete;
    DockLifecycle& operator=(const DockLifecycle&) = delete;

private:
    AppContext& m_app;
    std::unique_ptr<WatcherThread> m_watcher;
};

// Every way out calls this before the pools are joined; safe to call more than once.
void end_dock_work(AppContext& app);

} // namespace nimbradock
