#include "window_model/desktop_icon_grid.h"

#include <algorithm>
#include <numeric>

namespace nimbradock::wm {
namespace {

bool overlaps(const os::Rect& a, const os::Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Overlapping by more than the tolerance on both axes.
bool crowds(const os::Rect& cell, const os::Rect& other)
{
    const std::int64_t slack = kIconOverlapTolerance;
    return other.left + slack < cell.right && cell.left < other.right - slack && other.top + slack < cell.bottom
        && cell.top < other.bottom - slack;
}

std::int64_t positive_modulo(std::int64_t value, std::int64_t divisor)
{
    return ((value % divisor) + divisor) % divisor;
}

// The smallest value at least `from` that is `phase` modulo `step`.
std::int64_t first_on_grid(std::int64_t from, std::int64_t phase, std::int64_t step)
{
    return from + positive_modulo(phase - from, step);
}

} // namespace

std::vector<IconMove> plan_icon_moves(const std::vector<os::Rect>& icons, const os::Rect& band, const os::Rect& area,
    std::int32_t cell_width, std::int32_t cell_height)
{
    if (cell_width < 1 || cell_height < 1)
        return {};
    std::vector<std::size_t> moving;
    std::vector<os::Rect> occupied;
    const os::Rect* reference = nullptr;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        if (overlaps(icons[i], band)) {
            moving.push_back(i);
            continue;
        }
        occupied.push_back(icons[i]);
        if (!reference)
            reference = &icons[i];
    }
    if (moving.empty())
        return {};
    std::ranges::stable_sort(moving, [&](std::size_t a, std::size_t b) {
        return std::pair(icons[a].left, icons[a].top) < std::pair(icons[b].left, icons[b].top);
    });
    if (!reference)
        reference = &icons[moving.front()];

    const std::int64_t width = cell_width;
    const std::int64_t height = cell_height;
    const std::int64_t phase_x = positive_modulo(reference->left, width);
    const std::int64_t phase_y = positive_modulo(reference->top, height);

    std::vector<IconMove> moves;
    for (std::int64_t x = first_on_grid(area.left, phase_x, width); x + width <= area.right; x += width) {
        for (std::int64_t y = first_on_grid(area.top, phase_y, height); y + height <= area.bottom; y += height) {
            // Inside the area, so every coordinate fits.
            const os::Rect cell { static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                static_cast<std::int32_t>(x + width), static_cast<std::int32_t>(y + height) };
            if (overlaps(cell, band)
                || std::ranges::any_of(occupied, [&](const os::Rect& o) { return crowds(cell, o); }))
                continue;
            occupied.push_back(cell);
            moves.push_back({ moving[moves.size()], cell });
            if (moves.size() == moving.size())
                return moves;
        }
    }
    return moves;
}

} // namespace nimbradock::wm
