#pragma once
// The window watcher's thread: started at the end of the application's setup, it polls for the
// life of the application and hands its events to the application's event emitter.

#include <memory>
#include <thread>

#include "app/app_context.h"
#include "window_model/watcher.h"

namespace nimbradock {

// Owns the watcher thread. Destroying it stops the polls and waits for the thread, so the
// application context it reads can then go away safely.
class WatcherThread {
public:
    explicit WatcherThread(AppContext& app);
    ~WatcherThread();
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;

private:
    wm::WindowWatcher m_watcher;
    std::jthread m_thread;
};

// Starts the watcher thread. Keep the result as long as `app` lives.
[[nodiscard]] std::unique_ptr<WatcherThread> start_window_watcher(AppContext& app);

// The emitter's sink for watcher events.
wm::WindowWatcher::Emit watcher_emit(EventEmitter& events);

} // namespace nimbradock
