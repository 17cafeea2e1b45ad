#include "tiling/tiled_status.h"

#include "dock/dock_geometry.h"
#include "dock/dock_placement.h"
#include "tiling/tiling_area.h"
#include "tiling/window_placing.h"

namespace nimbradock::tiling {
namespace {

constexpr std::uint16_t kKeyDown = 0x8000;

// A dock covered by a fullscreen window drifts back above it when someone raises it; put it
// below its target again, unless it holds the foreground (the user is at the dock).
void keep_covered_dock_below(TilingContext& tiling)
{
    const TilingRoles& desktop = tiling.desktop;
    const DockPlacement placement = tiling.dock.state.placement();
    const os::WindowHandle dock = placement.window;
    const os::WindowHandle target = placement.fullscreen_target;
    if (!placement.covered || dock < 1 || target < 1 || !desktop.queries.is_window(dock)
        || !desktop.queries.is_window(target))
        return;
    if (desktop.queries.foreground_window() == dock || !dock_above_target(desktop.queries, dock, target))
        return;
    place_below_target(tiling.dock, dock, target);
}

bool is_alive(const TilingRoles& desktop, os::WindowHandle window)
{
    if (!desktop.queries.is_window(window))
        return false;
    if (desktop.queries.is_window_visible(window))
        return true;
    // Some programs hide a window for a moment while they rebuild it.
    desktop.clock.sleep_for(kInvisibleGrace);
    return desktop.queries.is_window(window) && desktop.queries.is_window_visible(window);
}

bool covers(const os::Rect& frame, const os::Rect& area)
{
    const std::int64_t tolerance = kFullscreenTolerance;
    return frame.left <= area.left + tolerance && frame.top <= area.top + tolerance
        && frame.right >= area.right - tolerance && frame.bottom >= area.bottom - tolerance;
}

// Covers its whole monitor, or the monitor's work area with the dock's side extended as the
// dock's own area is.
bool is_fullscreen(TilingContext& tiling, os::WindowHandle window, const std::optional<os::Rect>& frame)
{
    const TilingRoles& desktop = tiling.desktop;
    const os::MonitorHandle monitor = desktop.monitors.monitor_from_window(window);
    const auto info = monitor != os::kNoMonitor ? desktop.monitors.monitor_info(monitor) : std::nullopt;
    if (!info || !frame)
        return false;
    return covers(*frame, info->monitor)
        || covers(*frame, dock_area(desktop.queries, desktop.monitors, tiling.dock.state, window));
}

bool overlaps(const os::Rect& a, const os::Rect& b)
{
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

// Whether the frame reaches into the dock's strip and well beyond its outer edge.
bool overlaps_dock(TilingContext& tiling, const os::Rect& frame)
{
    const TilingRoles& desktop = tiling.desktop;
    const DockPlacement placement = tiling.dock.state.placement();
    const os::Rect area = dock_area(desktop.queries, desktop.monitors, tiling.dock.state, placement.window);
    if (!overlaps(frame, area))
        return false;
    const std::int64_t strip
        = dock_thickness(desktop.monitors, tiling.dock.state, placement.window, placement.position, std::nullopt);
    const std::int64_t inside = kStripOverlap;
    const std::int64_t beyond = kBeyondStripEdge;
    switch (placement.position) {
    case DockPosition::Top:
        return frame.top < area.top + strip - inside && frame.bottom > area.top + beyond;
    case DockPosition::Bottom:
        return frame.bottom > std::max(std::int64_t { area.top } + kMinAreaHeight, area.bottom - strip) + inside
            && frame.top < area.bottom - beyond;
    case DockPosition::Left:
        return frame.left < area.left + strip - inside && frame.right > area.left + beyond;
    case DockPosition::Right:
        return frame.right > std::max(std::int64_t { area.left } + kMinAreaWidth, area.right - strip) + inside
            && frame.left < area.right - beyond;
    }
    return false;
}

WindowStatus status_of(TilingContext& tiling, os::WindowHandle window)
{
    const TilingRoles& desktop = tiling.desktop;
    WindowStatus status { .hwnd = window };
    if (!is_alive(desktop, window)) {
        status.is_closed = true;
        return status;
    }
    if (desktop.queries.is_iconic(window)) {
        status.is_minimized = true;
        return status;
    }
    if (desktop.queries.is_zoomed(window)) {
        status.is_maximized = true;
        status.is_fullscreen = true;
        return status;
    }
    const auto frame = visible_bounds(desktop, window);
    status.is_fullscreen = is_fullscreen(tiling, window, frame);
    status.is_overlapping_dock
        = !status.is_fullscreen && frame && is_resizable(desktop, window) && overlaps_dock(tiling, *frame);
    return status;
}

} // namespace

Json to_json(const WindowStatus& status)
{
    return { { "hwnd", status.hwnd }, { "is_closed", status.is_closed }, { "is_minimized", status.is_minimized },
        { "is_maximized", status.is_maximized }, { "is_fullscreen", status.is_fullscreen },
        { "is_overlapping_dock", status.is_overlapping_dock }, { "is_pointer_down", status.is_pointer_down } };
}

std::vector<WindowStatus> check_tiled_windows_status(
    TilingContext& tiling, const std::vector<os::WindowHandle>& windows)
{
    keep_covered_dock_below(tiling);
    const bool pointer_down = (tiling.desktop.input.async_key_state(os::vk::kLeftButton) & kKeyDown) != 0;
    std::vector<WindowStatus> statuses;
    for (const os::WindowHandle window : windows) {
        if (window <= 0)
            continue;
        WindowStatus status = status_of(tiling, window);
        status.is_pointer_down = pointer_down;
        statuses.push_back(status);
    }
    return statuses;
}

} // namespace nimbradock::tiling
