#pragma once
// The GTK dock window as a window of the simulated desktop: it stands in the simulated world as
// a window of the dock's own process, so the first placement and the placement commands act on
// it, and the GTK window follows the placement the simulated window receives (position, size and
// region), so the bar shows where the placement put it.

#include <memory>

#include "os/sim/sim_desktop.h"
#include "shell/gtk/dock_window.h"

namespace nimbradock::shell::gtk {

class SimDockWindow {
public:
    // Adds the window to `desktop`'s world, hidden, and starts following it. Main thread.
    SimDockWindow(os::sim::SimDesktop& desktop, DockWindow& dock);
    // Stops following; placements already on their way to the main thread are dropped.
    ~SimDockWindow();
    SimDockWindow(const SimDockWindow&) = delete;
    SimDockWindow& operator=(const SimDockWindow&) = delete;

    os::WindowHandle handle() const { return m_handle; }
    // The GTK window is shown: so is the simulated one.
    void shown();

private:
    struct Target;

    os::sim::SimDesktop& m_desktop;
    os::WindowHandle m_handle = os::kNoWindow;
    std::shared_ptr<Target> m_target;
};

} // namespace nimbradock::shell::gtk
