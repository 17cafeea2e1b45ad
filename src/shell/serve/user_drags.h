#pragma once
// What serve lets its page do that no dock can: be the user of the simulated desktop behind it
// and drag one of its windows by the frame, so that end-to-end tests move and resize windows as
// a person would. Only serve has it (and serve runs on simulated desktops only); it arrives over
// the same keyed channel from the page's own origin as every other command.

#include <string_view>

#include "channel/dispatcher.h"
#include "os/sim/sim_desktop.h"

namespace nimbradock::shell::serve {

// {hwnd, by: [left, top, right, bottom]}: how far the drag moves each edge of the window, in
// pixels ([dx, dy, dx, dy] for its title bar, [0, 0, 0, dy] for its lower edge) → the window's
// rectangle after the drag, [left, top, right, bottom].
inline constexpr std::string_view kDragWindowCommand = "sim:drag_window";

// Main thread: the drag is done before the answer is given.
CommandResult drag_window(const Json& args, os::sim::SimDesktop& desktop);

} // namespace nimbradock::shell::serve
