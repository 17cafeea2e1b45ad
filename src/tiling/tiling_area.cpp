#include "tiling/tiling_area.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dock/dock_geometry.h"

namespace nimbradock::tiling {
namespace {

constexpr std::int64_t kMinSlot = kMinSlotSize;

// A single-precision product as a coordinate: rounded half away from zero, NaN as 0, held in
// the signed 32-bit range.
std::int64_t to_pixels(float value)
{
    if (std::isnan(value))
        return 0;
    const float rounded = std::round(value);
    // 2^31 is exact in single precision; anything at or past it saturates.
    constexpr float kLimit = 2147483648.0F;
    if (rounded >= kLimit)
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -kLimit)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// [low, high) held inside [start, end): at least kMinSlot long where the span allows it, the
// whole span where it is shorter.
std::pair<std::int64_t, std::int64_t> hold_inside(
    std::int64_t low, std::int64_t high, std::int64_t start, std::int64_t end)
{
    if (end - start < kMinSlot)
        return { start, std::max(start, end) };
    const std::int64_t first = std::clamp(low, start, end - kMinSlot);
    return { first, std::clamp(high, first + kMinSlot, end) };
}

} // namespace

std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

TilingArea fractions_of(const os::Rect& rect)
{
    return { rect, saturate(std::max<std::int64_t>(std::int64_t { rect.right } - rect.left, kMinAreaWidth)),
        saturate(std::max<std::int64_t>(std::int64_t { rect.bottom } - rect.top, kMinAreaHeight)) };
}

TilingArea tiling_area(const TilingRoles& desktop, const DockState& dock, os::WindowHandle dock_window,
    std::optional<std::int32_t> thickness, DockPosition position)
{
    os::Rect area = dock_area(desktop.queries, desktop.monitors, dock, dock_window);
    const std::int64_t strip = dock_thickness(desktop.monitors, dock, dock_window, position, thickness);
    switch (position) {
    case DockPosition::Top:
        area.top = saturate(area.top + strip);
        break;
    case DockPosition::Bottom:
        area.bottom = saturate(std::max(area.bottom - strip, std::int64_t { area.top } + kMinAreaHeight));
        break;
    case DockPosition::Left:
        area.left = saturate(area.left + strip);
        break;
    case DockPosition::Right:
        area.right = saturate(std::max(area.right - strip, std::int64_t { area.left } + kMinAreaWidth));
        break;
    }
    return fractions_of(area);
}

os::Rect slot_rect(const TilingArea& area, const TileSlot& slot)
{
    const auto width = static_cast<float>(area.width);
    const auto height = static_cast<float>(area.height);
    const std::int32_t left = saturate(area.rect.left + to_pixels(slot.x_pct * width));
    const std::int32_t top = saturate(area.rect.top + to_pixels(slot.y_pct * height));
    const std::int64_t right = area.rect.left + to_pixels((slot.x_pct + slot.w_pct) * width);
    const std::int64_t bottom = area.rect.top + to_pixels((slot.y_pct + slot.h_pct) * height);
    return { left, top, saturate(std::max(right, left + kMinSlot)), saturate(std::max(bottom, top + kMinSlot)) };
}

TileSlot slot_of_frame(const TilingArea& area, os::WindowHandle window, const os::Rect& frame)
{
    const os::Rect& r = area.rect;
    const auto [left, right] = hold_inside(frame.left, frame.right, r.left, r.right);
    const auto [top, bottom] = hold_inside(frame.top, frame.bottom, r.top, r.bottom);
    const auto width = static_cast<float>(area.width);
    const auto height = static_cast<float>(area.height);
    return { window, static_cast<float>(left - r.left) / width, static_cast<float>(top - r.top) / height,
        static_cast<float>(right - left) / width, static_cast<float>(bottom - top) / height };
}

} // namespace nimbradock::tiling
