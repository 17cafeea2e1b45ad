#include "tiling/expand_windows.h"

#include "dock/dock_geometry.h"
#include "tiling/tiling_area.h"
#include "tiling/window_placing.h"
#include "window_model/window_operations.h"

namespace nimbradock::tiling {

bool expand_windows_to_work_area(TilingContext& tiling, const std::vector<TileSlot>& slots)
{
    const TilingRoles& desktop = tiling.desktop;
    std::vector<TileSlot> eligible;
    for (const TileSlot& slot : slots) {
        if (slot.hwnd >= 1 && desktop.queries.is_window(slot.hwnd) && !desktop.queries.is_iconic(slot.hwnd)
            && !wm::window_behind_elevation_barrier(tiling.windows.discovery, slot.hwnd))
            eligible.push_back(slot);
    }
    if (eligible.empty())
        return false;

    take_over_windows(tiling, eligible);

    // The first window's monitor, extended over the dock's strip when the dock is on it.
    const TilingArea area
        = fractions_of(dock_area(desktop.queries, desktop.monitors, tiling.dock.state, eligible.front().hwnd));
    bool all_placed = true;
    for (const TileSlot& slot : eligible)
        all_placed = place_window(desktop, slot.hwnd, slot_rect(area, slot), KeepZ::Yes) && all_placed;
    return all_placed;
}

} // namespace nimbradock::tiling
