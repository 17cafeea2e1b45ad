#pragma once
// Where a window really shows and how one window is put into a slot rectangle: the visible
// frame (without the invisible resize borders), a restore straight into a rectangle, the move
// itself, the check of where windows landed, and the repair of windows left fully transparent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tiling/tiling_roles.h"

namespace nimbradock::tiling {

// A measured invisible border this wide or wider is no border: compensation is cancelled.
inline constexpr std::int32_t kBorderLimit = 33;
// A frame whose left or top lies below this is parked off screen.
inline constexpr std::int32_t kParkedBelow = -9999;
// A resizable window whose frame is off its slot by more than this on any edge is misplaced.
inline constexpr std::int32_t kPlacementTolerance = 2;

// One window and the rectangle its visible frame should fill.
struct PlacedSlot {
    os::WindowHandle window = os::kNoWindow;
    os::Rect rect;
};

enum class KeepZ { No, Yes };

// Whether the user can resize the window (WS_THICKFRAME).
bool is_resizable(const TilingRoles& desktop, os::WindowHandle window);

// A rectangle that is not empty and not parked off screen.
bool is_plausible(const os::Rect& rect);

// Where the window's frame is visible: the DWM frame bounds, or the window rectangle when DWM
// cannot tell. Nothing for a minimised window, one that is gone, or one parked off screen.
std::optional<os::Rect> visible_bounds(const TilingRoles& desktop, os::WindowHandle window);

// Writes the window's placement with `rect` as its normal position and shows it normal without
// activating it, so that a minimised or maximised window comes back straight into `rect`.
// `placement` is the window's placement as read; without one (or when the write fails) the
// window is simply restored.
void restore_into_rect(const TilingRoles& desktop, os::WindowHandle window, const os::Rect& rect,
    std::optional<os::WindowPlacement> placement);
void restore_into_rect(const TilingRoles& desktop, os::WindowHandle window, const os::Rect& rect);

// Moves the window so that its visible frame fills `slot`: a resizable window is restored from
// maximised first and sized with its invisible borders added; a window of fixed size keeps its
// size and is centred in the slot (anchored at the slot's top-left corner when larger). Raised
// to the top of its band unless `keep_z`. Whether the move succeeded.
bool place_window(const TilingRoles& desktop, os::WindowHandle window, const os::Rect& slot, KeepZ keep_z);

// The visible bounds of each slot's window; nothing for a window that is gone.
std::vector<std::optional<os::Rect>> measure(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots);

// Indices, ascending, of the slots whose window still exists, is resizable, has bounds in
// `bounds` and is off its rectangle by more than kPlacementTolerance on some edge.
std::vector<std::size_t> misplaced_slots(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots,
    const std::vector<std::optional<os::Rect>>& bounds);

// A layered window left at alpha 0 gets its alpha back (255), keeping its colour key and flags;
// `under_invisible_capture`, which capture made transparent on purpose, is left alone.
void repair_transparency(const TilingRoles& desktop, os::WindowHandle window, os::WindowHandle under_invisible_capture);

} // namespace nimbradock::tiling
