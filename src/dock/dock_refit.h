#pragma once
// After the work area changes (a reservation was made or moved), the dock window is fitted to
// the new area at once and again a little later, since the shell settles in steps.

#include <array>
#include <chrono>

#include "dock/dock_context.h"

namespace nimbradock {

inline constexpr std::array kRefitDelays
    = { std::chrono::milliseconds(120), std::chrono::milliseconds(350), std::chrono::milliseconds(900) };

// Moves a live, not minimised dock window onto dock_area when it is elsewhere. Z order and
// region are left alone.
void refit_dock_window(DockContext& dock);

// Refits on a short-lived thread after each of kRefitDelays in turn.
void schedule_dock_refits(DockContext& dock);

} // namespace nimbradock
