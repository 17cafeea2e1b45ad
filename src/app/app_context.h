#pragma once
// What command bodies work with: the desktop, the window model, the event emitter and the
// shell's own operations on the dock window. One per process (or per CLI invocation / test).

#include <atomic>
#include <functional>
#include <memory>

#include "lib/background_threads.h"
#include "lib/dock_state.h"
#include "lib/event_emitter.h"
#include "lib/executor.h"
#include "os/desktop.h"
#include "windows_manager/capture.h"
#include "windows_manager/discovery.h"
#include "windows_manager/recently_placed.h"

namespace nimbradock {

// Operations only the GUI shell can carry out on the dock window. The CLI has none.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    // Asks the dock window to close; the run loop ends when it is gone.
    virtual void close_dock_window() = 0;
    virtual void minimize_dock_window() = 0;
};

// Points in the life of the GUI process where the shell hands over to the modules that own the
// behaviour (dock placement and its screen reservation, the window watcher). Each stays empty
// until its owner sets it; the shell calls those that are set, on the main thread.
struct ShellHooks {
    std::function<void()> before_dock_shown;   // the dock window exists and is about to be shown
    std::function<void()> after_dock_shown;    // start of background work
    std::function<void()> dock_scale_changed;  // the dock window's scale factor changed
    std::function<void()> release_app_bar;     // every way out: window closed, run loop ended
};

struct AppContext {
    AppContext(os::Desktop& desktop_, EventEmitter& events_, Executor& executor_)
        : desktop(desktop_), events(events_), executor(executor_), discovery(desktop_),
          capture(discovery, recently_placed, wm::BarSizes{dock.bar_height, dock.bar_width})
    {
    }

    os::Desktop& desktop;
    EventEmitter& events;
    Executor& executor;
    wm::Discovery discovery;
    // The dock window's handle on the desktop; 0 until the shell (or `--dock-window`) sets it.
    std::atomic<os::WindowHandle> dock_window{os::kNoWindow};
    DockState dock;
    ShellWindow* shell = nullptr;
    ShellHooks hooks;
    // The windows tiling placed last; capture leaves them on screen.
    wm::RecentlyPlaced recently_placed;
    // Thumbnails and icons of windows.
    wm::Capture capture;
    // Where window records get their pictures: the capture, unless a test puts another here.
    wm::WindowPictures* pictures = &capture;
    // Declared last: its threads use everything above and are joined before it goes.
    BackgroundThreads background;
};

}  // namespace nimbradock
