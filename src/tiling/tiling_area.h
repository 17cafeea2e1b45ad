#pragma once
// The tiling area, the part of the dock's monitor that the dock's strip leaves free, and the
// slots in it: fractions of the area turned into screen rectangles, and back.

#include <cstdint>
#include <optional>

#include "channel/command_types.h"
#include "dock/dock_state.h"
#include "tiling/tiling_roles.h"

namespace nimbradock::tiling {

// Fractions of a narrower or lower area refer to at least this width and height; the area of a
// right or bottom dock keeps at least this much as well.
inline constexpr std::int32_t kMinAreaWidth = 320;
inline constexpr std::int32_t kMinAreaHeight = 200;
// No slot is narrower or lower than this.
inline constexpr std::int32_t kMinSlotSize = 120;

struct TilingArea {
    os::Rect rect; // where the slots go (physical pixels)
    std::int32_t width = 0; // what fractions of the width refer to: at least kMinAreaWidth
    std::int32_t height = 0; // ... and of the height: at least kMinAreaHeight
};

// The fractions of `rect` as they are, with no strip cut off.
TilingArea fractions_of(const os::Rect& rect);

// The dock window's area (the primary work area when `dock_window` is 0) less the dock's strip
// along `position`, `thickness` logical pixels (the stored bar thickness when not given) at
// the dock window's DPI.
TilingArea tiling_area(const TilingRoles& desktop, const DockState& dock, os::WindowHandle dock_window,
    std::optional<std::int32_t> thickness, DockPosition position);

// The screen rectangle of `slot` in `area`: products in single precision rounded half away from
// zero and held in the coordinate range (NaN as 0); at least kMinSlotSize each way.
os::Rect slot_rect(const TilingArea& area, const TileSlot& slot);

// The slot of `window` whose visible frame is `frame`: the frame held inside the area (at least
// kMinSlotSize each way where the area is that large, else the whole area that way) as
// fractions of it.
TileSlot slot_of_frame(const TilingArea& area, os::WindowHandle window, const os::Rect& frame);

// `value` held in the signed 32-bit range.
std::int32_t saturate(std::int64_t value);

} // namespace nimbradock::tiling
