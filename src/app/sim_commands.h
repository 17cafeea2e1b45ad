#pragma once
// What a simulated desktop lets the page do that no dock can: be the user of the desktop behind it
// and drag one of its windows by the frame, so that end-to-end tests move and resize windows as a
// person would. Bound only where the process drives a simulated desktop (serve, and `invoke
// --desktop sim:FILE`); it arrives over the same channel as every other command.

#include "channel/dispatcher.h"
#include "os/sim/sim_desktop.h"

namespace nimbradock {

// "sim:drag_window" {hwnd, by: [left, top, right, bottom]}: how far the drag moves each edge of
// the window, in pixels ([dx, dy, dx, dy] for its title bar, [0, 0, 0, dy] for its lower edge) →
// the window's rectangle after the drag, [left, top, right, bottom]. Main thread: the drag is done
// before the answer is given.
CommandResult drag_window(const Args& args, os::sim::SimDesktop& desktop);

void bind_sim_commands(Dispatcher& dispatcher, os::sim::SimDesktop& desktop);

} // namespace nimbradock
