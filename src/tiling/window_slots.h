#pragma once
// Where windows are now, as slots of the tiling area: the view remembers a layout the user
// adjusted by hand and tiles it again later exactly so.

#include <cstdint>
#include <optional>
#include <vector>

#include "channel/command_types.h"
#include "tiling/tiling_context.h"

namespace nimbradock::tiling {

// The slot of each window that exists, is not minimised and shows a frame, in the order given,
// as fractions of the tiling area for the dock window, `thickness` and `position` (the stored
// position when not given; nothing is stored). Other handles leave no entry.
std::vector<TileSlot> get_window_slots(TilingContext& tiling, const std::vector<os::WindowHandle>& windows,
    std::optional<std::int32_t> thickness, std::optional<DockPosition> position);

} // namespace nimbradock::tiling
