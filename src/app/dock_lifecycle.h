#pragma once
// What the dock process does around its window's life, as the shell reports it: place the bar
// before the window is first shown, start the window watcher once it is, re-place the bar when
// the scale changes, and give the screen reservation back on every way out.

#include <memory>

#include "lib/app_context.h"
#include "lib/window_watcher_thread.h"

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

}  // namespace nimbradock
