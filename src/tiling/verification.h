#pragma once
// Checking where the slot windows landed and correcting them: programs adjust their own frame
// after a move, and some only settle a little later.

#include <chrono>
#include <vector>

#include "tiling/tiling_roles.h"
#include "tiling/window_placing.h"

namespace nimbradock::tiling {

// The first check waits until this long after the first placement ...
inline constexpr std::chrono::milliseconds kFirstSettle { 28 };
// ... and each of at most two correction rounds waits this long.
inline constexpr std::chrono::milliseconds kSettlePause { 65 };

enum class Settle {
    IfMisplaced, // look again only when a window is misplaced
    Always, // windows were restored or several were placed: always give them time to settle
};

// Checks and corrects the slot windows placed at `placed_at`. With several windows every one is
// placed again, last slot first, so that the first slot's window ends on top.
void verify_placement(
    const TilingRoles& desktop, const std::vector<PlacedSlot>& slots, Settle settle, os::TimePoint placed_at);

} // namespace nimbradock::tiling
