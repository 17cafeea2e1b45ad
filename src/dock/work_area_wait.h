#pragma once
// The shell applies a reservation change to the monitor's work area a little after it accepts
// it. These are the tests and the wait for that.

#include <chrono>
#include <functional>

#include "channel/command_types.h"
#include "dock/dock_roles.h"

namespace nimbradock {

inline constexpr int kWorkAreaAttempts = 60;
inline constexpr std::chrono::milliseconds kWorkAreaPause { 8 };

// The work area no longer covers `strip`, reserved along `edge` (one pixel of slack).
bool strip_taken(const os::Rect& work, DockPosition edge, const os::Rect& strip);
// The work area covers `strip` again.
bool strip_released(const os::Rect& work, DockPosition edge, const os::Rect& strip);

// Reads the monitor's work area until `settled` holds for it, at most kWorkAreaAttempts times
// kWorkAreaPause apart; stops early when the monitor cannot be read. The work goes on either way.
void wait_for_work_area(
    const DockRoles& desktop, os::MonitorHandle monitor, const std::function<bool(const os::Rect&)>& settled);

} // namespace nimbradock
