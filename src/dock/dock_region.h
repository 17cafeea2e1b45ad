#pragma once
// The dock window's region: only the bar strip (or the whole area) is drawn and clickable, plus
// the view's floating notice when it shows one.

#include "dock/dock_context.h"

namespace nimbradock {

// Clips `window` to `rect` (relative to its top-left corner) united with the notice rectangle,
// and remembers `rect` as the base region. The region always lacks its bottom-right pixel, so
// that it is never a plain rectangle and an unchanged one can be recognised and left alone.
void apply_dock_region(DockContext& dock, os::WindowHandle window, const os::Rect& rect);

} // namespace nimbradock
