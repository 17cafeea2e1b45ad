#pragma once
// Keeps desktop icons out from under the dock: icons that lie under its reserved band move to
// free cells of the desktop's icon grid, through the shell's own view of the desktop folder.

#include <chrono>

#include "os/clock.h"
#include "os/environment.h"
#include "os/folder_view.h"

namespace nimbradock::wm {

// The shell applies a new work area a moment after a reservation; the job waits this long first.
inline constexpr std::chrono::milliseconds kShellSettleDelay { 400 };

// The rearrangement job: moves the icons overlapping `band` into free cells of `area` (screen
// pixels). Every failure ends it quietly; icons already moved stay moved. Runs on a thread of
// its own, which it makes a COM apartment for the time it runs.
// Ends early, moving nothing, when `stop` is requested during the first wait.
void relocate_desktop_icons(os::DesktopFolder& folder, os::Environment& environment, os::Clock& clock,
    const os::Rect& band, const os::Rect& area, const std::stop_token& stop = {});

} // namespace nimbradock::wm
