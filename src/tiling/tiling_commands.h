#pragma once
// The tiling commands: tiling windows into slots, one window below the dock, spreading windows
// over the work area, reading slots back and the status of tiled windows.

#include "channel/dispatcher.h"
#include "tiling/tiling_context.h"

namespace nimbradock::tiling {

void bind_tiling_commands(Dispatcher& dispatcher, TilingContext& tiling);

} // namespace nimbradock::tiling
