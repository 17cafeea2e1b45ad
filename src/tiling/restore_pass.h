#pragma once
// Bringing the slot windows out of the minimised and maximised states before they are moved:
// each is restored straight into its slot where the system allows it, then the engine waits a
// bounded time for minimised windows to come back and for maximised ones to become normal.

#include <chrono>

#include "tiling/tiling_roles.h"
#include "tiling/window_placing.h"

namespace nimbradock::tiling {

// Minimised windows are looked at this many times, this far apart, before the tiling goes on.
inline constexpr int kRestoreChecks = 30;
inline constexpr std::chrono::milliseconds kRestoreCheckInterval { 5 };
// Maximised windows are looked at this many times, this far apart; from this check on, those
// still maximised are asked once more to restore.
inline constexpr int kUnmaximizeChecks = 8;
inline constexpr std::chrono::milliseconds kUnmaximizeCheckInterval { 15 };
inline constexpr int kUnmaximizeRetryFrom = 3;

struct RestoreOutcome {
    bool minimized = false; // some slot window was minimised
    bool maximized = false; // some slot window was maximised
};

// Restores every slot's window into its rectangle (or shows it without activating it) and waits
// as told above. Windows may still be minimised or maximised afterwards.
RestoreOutcome restore_slot_windows(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots);

} // namespace nimbradock::tiling
