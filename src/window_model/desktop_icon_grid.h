#pragma once
// Where desktop icons under the dock's band go: the free cells of the desktop's icon grid in the
// area left to them, searched column by column, keeping the grid the icons already sit on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "os/types.h"

namespace nimbradock::wm {

// A cell overlaps an icon that stays only when it reaches more than this many pixels into it.
inline constexpr std::int32_t kIconOverlapTolerance = 4;

struct IconMove {
    std::size_t icon = 0; // index into the icons given
    os::Rect cell; // screen pixels
};

// Plans the moves for `icons` (screen rectangles, in item order) with grid cells of
// `cell_width` x `cell_height`: the icons that overlap `band` get free cells of `area`, in
// left-to-right, top-to-bottom order, as long as cells last. Icons without a cell are left out.
std::vector<IconMove> plan_icon_moves(const std::vector<os::Rect>& icons, const os::Rect& band, const os::Rect& area,
    std::int32_t cell_width, std::int32_t cell_height);

} // namespace nimbradock::wm
