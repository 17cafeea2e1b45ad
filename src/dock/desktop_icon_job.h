#pragma once
// Starts the desktop-icon rearrangement after the dock's strip was reserved or moved: at most
// one runs at a time, and a request made while one runs is dropped.

#include "dock/dock_context.h"

namespace nimbradock {

// `band` is the reserved strip; `area` where icons may go. Returns at once.
void start_desktop_icon_job(DockContext& dock, const os::Rect& band, const os::Rect& area);

} // namespace nimbradock
