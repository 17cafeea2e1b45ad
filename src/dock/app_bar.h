#pragma once
// The dock's strip reserved as a shell app bar, so that maximised windows of other programs stop
// at the bar. Requests are coalesced: whoever stores a request and wins the worker lock processes
// requests until none is pending (the latest wins); everyone else returns at once.

#include <cstdint>

#include "dock/dock_context.h"

namespace nimbradock {

// Asks for the strip of `thickness` physical pixels along `position` of the window's monitor to
// be reserved for `window`. Runs on the caller's thread and returns at once unless reservations
// are enabled; an unchanged request costs nothing, a changed one waits for the work area (twice
// at most half a second).
void request_app_bar(DockContext& dock, os::WindowHandle window, DockPosition position, std::int32_t thickness);

// Turns reservations off and removes the current one, waiting until the shell has given the
// strip back. Safe to call any number of times: with nothing reserved it does nothing. Every way
// out of the program calls it.
void release_app_bar(DockContext& dock);

} // namespace nimbradock
