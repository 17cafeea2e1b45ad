#pragma once
// Spreading windows over the whole work area of their monitor, the dock's strip included: no
// strip is cut off, nothing is activated and nothing is verified.

#include <vector>

#include "channel/command_types.h"
#include "tiling/tiling_context.h"

namespace nimbradock::tiling {

// Places the windows of `slots` that exist, are not minimised and are not behind the elevation
// barrier in the area of the first of them. False when none could be placed or a move failed
// (the others are still placed).
bool expand_windows_to_work_area(TilingContext& tiling, const std::vector<TileSlot>& slots);

} // namespace nimbradock::tiling
