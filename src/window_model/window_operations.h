#pragma once
// The two window operations that actions, dock placement and tiling share: bringing a window
// of another program to the foreground, and minimising an application window.

#include "os/window_actions.h"
#include "os/window_queries.h"
#include "window_model/discovery.h"

namespace nimbradock::wm {

// Brings the window to the foreground in spite of the foreground lock, by joining the calling
// thread's input to the window's thread and the foreground thread's input to the calling
// thread for the moment of the switch. Does nothing for a window that is gone or hung. Restores
// nothing and presses no keys: callers restore first when they need to.
void force_foreground(os::WindowQueries& queries, os::WindowActions& actions, WindowHandle window);

// Minimises an application window without waiting. A window behind the elevation barrier only
// accepts a posted system command; the answer is whether the request went out.
bool minimize_app_window(Discovery& discovery, os::WindowActions& actions, WindowHandle window);

// Whether a window's process is elevated while the dock is not.
bool window_behind_elevation_barrier(Discovery& discovery, WindowHandle window);

} // namespace nimbradock::wm
