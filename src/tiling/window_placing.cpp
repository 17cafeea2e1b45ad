#include "tiling/window_placing.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "tiling/tiling_area.h"

namespace nimbradock::tiling {
namespace {

constexpr std::uint32_t kPlaceFlags = os::swp::kShowWindow | os::swp::kNoActivate;

// The invisible resize borders around the visible frame.
struct Borders {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// Measured from the window rectangle and the DWM frame. A border of kBorderLimit or more means
// the two disagree about something else (a window mid-change, a frame the program draws
// itself): then nothing is compensated.
Borders invisible_borders(const TilingRoles& desktop, os::WindowHandle window)
{
    if (desktop.queries.is_iconic(window))
        return {};
    const auto outer = desktop.queries.window_rect(window);
    if (!outer || outer->left < kParkedBelow || outer->top < kParkedBelow)
        return {};
    const auto frame = desktop.composition.extended_frame_bounds(window);
    if (!frame || frame->left >= frame->right || frame->top >= frame->bottom)
        return {};
    Borders borders { std::int64_t { frame->left } - outer->left, std::int64_t { frame->top } - outer->top,
        std::int64_t { outer->right } - frame->right, std::int64_t { outer->bottom } - frame->bottom };
    if (std::max({ borders.left, borders.top, borders.right, borders.bottom }) >= kBorderLimit)
        return {};
    borders.left = std::max<std::int64_t>(borders.left, 0);
    borders.top = std::max<std::int64_t>(borders.top, 0);
    borders.right = std::max<std::int64_t>(borders.right, 0);
    borders.bottom = std::max<std::int64_t>(borders.bottom, 0);
    return borders;
}

// The rectangle at (x, y) of the given size, held in the coordinate range so that its width and
// height stay representable.
os::Rect rect_at(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    const std::int32_t left = saturate(x);
    const std::int32_t top = saturate(y);
    const std::int64_t w = std::clamp<std::int64_t>(width, 0, std::numeric_limits<std::int32_t>::max());
    const std::int64_t h = std::clamp<std::int64_t>(height, 0, std::numeric_limits<std::int32_t>::max());
    return { left, top, saturate(left + w), saturate(top + h) };
}

std::int64_t span(std::int32_t low, std::int32_t high)
{
    return std::int64_t { high } - low;
}

// Where a window of fixed size goes in `slot`: centred, or at the slot's top-left corner when
// it is larger than the slot (or its size is unknown).
std::pair<std::int64_t, std::int64_t> fixed_size_position(
    const TilingRoles& desktop, os::WindowHandle window, const os::Rect& slot)
{
    const auto bounds = visible_bounds(desktop, window);
    if (!bounds)
        return { slot.left, slot.top };
    const std::int64_t width = std::max<std::int64_t>(span(bounds->left, bounds->right), 1);
    const std::int64_t height = std::max<std::int64_t>(span(bounds->top, bounds->bottom), 1);
    const std::int64_t slot_width = std::max<std::int64_t>(span(slot.left, slot.right), kMinSlotSize);
    const std::int64_t slot_height = std::max<std::int64_t>(span(slot.top, slot.bottom), kMinSlotSize);
    std::int64_t x = slot.left + std::max<std::int64_t>((slot_width - width) / 2, 0);
    std::int64_t y = slot.top + std::max<std::int64_t>((slot_height - height) / 2, 0);
    x = std::min(x, std::max<std::int64_t>(slot.right - width, slot.left));
    y = std::min(y, std::max<std::int64_t>(slot.bottom - height, slot.top));
    return { x, y };
}

} // namespace

bool is_resizable(const TilingRoles& desktop, os::WindowHandle window)
{
    return (desktop.queries.window_style(window) & os::style::kThickFrame) != 0;
}

bool is_plausible(const os::Rect& rect)
{
    return rect.left < rect.right && rect.top < rect.bottom && rect.left >= kParkedBelow && rect.top >= kParkedBelow;
}

std::optional<os::Rect> visible_bounds(const TilingRoles& desktop, os::WindowHandle window)
{
    if (desktop.queries.is_iconic(window))
        return std::nullopt;
    if (const auto frame = desktop.composition.extended_frame_bounds(window); frame && is_plausible(*frame))
        return frame;
    if (const auto outer = desktop.queries.window_rect(window); outer && is_plausible(*outer))
        return outer;
    return std::nullopt;
}

void restore_into_rect(const TilingRoles& desktop, os::WindowHandle window, const os::Rect& rect,
    std::optional<os::WindowPlacement> placement)
{
    if (placement) {
        placement->flags = 0;
        placement->show_command = os::ShowCommand::ShowNoActivate;
        placement->normal_position = rect;
        if (desktop.actions.set_window_placement(window, *placement))
            return;
    }
    desktop.actions.show_window(window, os::ShowCommand::Restore);
}

void restore_into_rect(const TilingRoles& desktop, os::WindowHandle window, const os::Rect& rect)
{
    restore_into_rect(desktop, window, rect, desktop.actions.window_placement(window));
}

bool place_window(const TilingRoles& desktop, os::WindowHandle window, const os::Rect& slot, KeepZ keep_z)
{
    const bool resizable = is_resizable(desktop, window);
    if (resizable && desktop.queries.is_zoomed(window))
        restore_into_rect(desktop, window, slot);
    const Borders borders = invisible_borders(desktop, window);
    const std::uint32_t z_flag = keep_z == KeepZ::Yes ? os::swp::kNoZOrder : 0;
    if (resizable) {
        const std::int64_t width = std::max<std::int64_t>(span(slot.left, slot.right), kMinSlotSize);
        const std::int64_t height = std::max<std::int64_t>(span(slot.top, slot.bottom), kMinSlotSize);
        const os::Rect target = rect_at(slot.left - borders.left, slot.top - borders.top,
            width + borders.left + borders.right, height + borders.top + borders.bottom);
        return desktop.actions.set_window_pos(window, os::insert_after::kTop, target, kPlaceFlags | z_flag);
    }
    const auto [x, y] = fixed_size_position(desktop, window, slot);
    return desktop.actions.set_window_pos(window, os::insert_after::kTop,
        rect_at(x - borders.left, y - borders.top, 0, 0), kPlaceFlags | os::swp::kNoSize | z_flag);
}

std::vector<std::optional<os::Rect>> measure(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots)
{
    std::vector<std::optional<os::Rect>> bounds;
    bounds.reserve(slots.size());
    for (const PlacedSlot& slot : slots)
        bounds.push_back(desktop.queries.is_window(slot.window) ? visible_bounds(desktop, slot.window) : std::nullopt);
    return bounds;
}

std::vector<std::size_t> misplaced_slots(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots,
    const std::vector<std::optional<os::Rect>>& bounds)
{
    const auto off
        = [](std::int32_t a, std::int32_t b) { return std::llabs(std::int64_t { a } - b) > kPlacementTolerance; };
    std::vector<std::size_t> misplaced;
    for (std::size_t i = 0; i < slots.size() && i < bounds.size(); ++i) {
        const os::WindowHandle window = slots[i].window;
        if (!bounds[i] || !desktop.queries.is_window(window) || !is_resizable(desktop, window))
            continue;
        const os::Rect& at = *bounds[i];
        const os::Rect& slot = slots[i].rect;
        if (off(at.left, slot.left) || off(at.top, slot.top) || off(at.right, slot.right)
            || off(at.bottom, slot.bottom))
            misplaced.push_back(i);
    }
    return misplaced;
}

void repair_transparency(const TilingRoles& desktop, os::WindowHandle window, os::WindowHandle under_invisible_capture)
{
    if (window == under_invisible_capture || (desktop.queries.window_ex_style(window) & os::ex_style::kLayered) == 0)
        return;
    const auto attributes = desktop.composition.layered_attributes(window);
    if (!attributes || (attributes->flags & os::lwa::kAlpha) == 0 || attributes->alpha != 0)
        return;
    desktop.composition.set_layered_attributes(window, { attributes->colour_key, 255, attributes->flags });
}

} // namespace nimbradock::tiling
