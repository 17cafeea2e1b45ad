#pragma once
// What the dock's functions work with: the desktop, the window model's elevation rule, the pools,
// the dock's state, the shell's hand on the dock window and the threads of the delayed work.

#include <expected>
#include <string>

#include "channel/background_threads.h"
#include "channel/executor.h"
#include "dock/dock_roles.h"
#include "dock/dock_state.h"
#include "window_model/discovery.h"

namespace nimbradock {

enum class TaskbarButton { Shown, Removed };

// What only the GUI shell can do to the dock window. The command line has none. Main thread.
class DockWindowControl {
public:
    virtual ~DockWindowControl() = default;
    // Asks the dock window to close; the run loop ends when it is gone.
    virtual void close_dock_window() = 0;
    virtual void minimize_dock_window() = 0;
    // Showing and hiding the dock from the tray and the shortcuts, and tray mode. Failures carry
    // the toolkit's error text.
    virtual std::expected<bool, std::string> is_dock_window_visible() = 0;
    virtual std::expected<bool, std::string> is_dock_window_minimized() = 0;
    virtual std::expected<void, std::string> show_dock_window() = 0;
    virtual std::expected<void, std::string> restore_dock_window() = 0;
    virtual std::expected<void, std::string> focus_dock_window() = 0;
    // In tray mode the dock has no taskbar button.
    virtual std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton button) = 0;
    // What the page asks of its own window. Positions and sizes are physical pixels.
    virtual std::expected<void, std::string> hide_dock_window() = 0;
    virtual std::expected<void, std::string> move_dock_window(int x, int y) = 0;
    virtual std::expected<void, std::string> resize_dock_window(int width, int height) = 0;
    virtual std::expected<void, std::string> keep_dock_window_above(bool above) = 0;
    // Clicks pass through the whole window to what lies below it.
    virtual std::expected<void, std::string> let_clicks_through_dock_window(bool through) = 0;
};

struct DockContext {
    DockContext(
        const DockRoles& desktop_, wm::Discovery& discovery_, Executor& executor_, BackgroundThreads& background_)
        : desktop(desktop_)
        , discovery(discovery_)
        , executor(executor_)
        , background(background_)
    {
    }

    DockRoles desktop;
    wm::Discovery& discovery;
    Executor& executor;
    // The delayed refits and the desktop-icon job; joined before the state they use goes.
    BackgroundThreads& background;
    DockState state;
    DockWindowControl* window_control = nullptr;
};

} // namespace nimbradock
