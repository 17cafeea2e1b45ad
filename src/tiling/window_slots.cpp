#include "tiling/window_slots.h"

#include "tiling/tiling_area.h"
#include "tiling/window_placing.h"

namespace nimbradock::tiling {

std::vector<TileSlot> get_window_slots(TilingContext& tiling, const std::vector<os::WindowHandle>& windows,
    std::optional<std::int32_t> thickness, std::optional<DockPosition> position)
{
    const TilingRoles& desktop = tiling.desktop;
    const DockPlacement placement = tiling.dock.state.placement();
    const TilingArea area
        = tiling_area(desktop, tiling.dock.state, placement.window, thickness, position.value_or(placement.position));
    std::vector<TileSlot> slots;
    for (const os::WindowHandle window : windows) {
        if (window <= 0 || !desktop.queries.is_window(window))
            continue;
        if (const auto frame = visible_bounds(desktop, window))
            slots.push_back(slot_of_frame(area, window, *frame));
    }
    return slots;
}

} // namespace nimbradock::tiling
