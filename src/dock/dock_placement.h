#pragma once
// Placing the dock window: it always covers the usable area of its monitor, and its region
// decides whether only the bar strip or the whole area shows. Normally topmost; below a
// fullscreen window it covers for, when asked.

#include <cstdint>
#include <optional>

#include "dock/dock_context.h"

namespace nimbradock {

enum class DockRegion { Strip, Full };
enum class Activation { Keep, Activate };
enum class Topmost { No, Yes };

// Places `window` as the dock along `position`: requests the reservation (when enabled),
// covers dock_area, clips to the strip or the full area, sets the Z band. `thickness` overrides
// the stored bar thickness (logical pixels) for this call only. False when `window` is no window.
bool apply_dock_placement(DockContext& dock, os::WindowHandle window, DockPosition position,
    std::optional<std::int32_t> thickness, DockRegion region, Activation activation, Topmost topmost);

// Takes `window` out of the topmost band and puts it directly below `target` (to the bottom of
// the Z order when there is no such window), handing the foreground to the target first when
// the dock holds it.
void place_below_target(DockContext& dock, os::WindowHandle window, os::WindowHandle target);

// Whether `window` is still topmost or stacked above `target` (looking at most 128 windows up
// from the target): then it is not below it yet.
bool dock_above_target(os::WindowQueries& queries, os::WindowHandle window, os::WindowHandle target);

} // namespace nimbradock
