#include "dock/dock_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nimbradock {

os::AppBarEdge app_bar_edge(DockPosition position)
{
    switch (position) {
    case DockPosition::Bottom:
        return os::AppBarEdge::Bottom;
    case DockPosition::Left:
        return os::AppBarEdge::Left;
    case DockPosition::Right:
        return os::AppBarEdge::Right;
    case DockPosition::Top:
        break;
    }
    return os::AppBarEdge::Top;
}

std::int32_t dock_thickness(os::Monitors& monitors, const DockState& dock, os::WindowHandle window,
    DockPosition position, std::optional<std::int32_t> thickness)
{
    const std::int32_t logical = thickness.value_or(dock.placement().thickness(position));
    std::uint32_t dpi = window != os::kNoWindow ? monitors.window_dpi(window) : 0;
    if (dpi == 0)
        dpi = monitors.system_dpi();
    const double scale = dpi == 0 ? 1.0 : static_cast<double>(dpi) / os::kBaseDpi;
    // std::round takes halves away from zero.
    const double physical = std::max(1.0, std::round(logical * scale));
    const double held = std::min(physical, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return std::max(static_cast<std::int32_t>(held), kMinStripThickness);
}

std::int32_t edge_coordinate(os::Monitors& monitors, const os::Rect& monitor, DockPosition position)
{
    std::int32_t edge = monitor.top;
    switch (position) {
    case DockPosition::Top:
        break;
    case DockPosition::Bottom:
        edge = monitor.bottom;
        break;
    case DockPosition::Left:
        edge = monitor.left;
        break;
    case DockPosition::Right:
        edge = monitor.right;
        break;
    }
    if ((monitors.app_bar_state() & os::app_bar_state::kAutoHide) != 0)
        return edge;
    const auto taskbar = monitors.taskbar_position();
    if (!taskbar || taskbar->edge != static_cast<std::uint32_t>(app_bar_edge(position)))
        return edge;
    const os::Rect& bar = taskbar->rect;
    const bool overlaps
        = bar.right > monitor.left && bar.bottom > monitor.top && monitor.right > bar.left && monitor.bottom > bar.top;
    if (!overlaps)
        return edge;
    switch (position) {
    case DockPosition::Top:
        return std::max(edge, bar.bottom);
    case DockPosition::Bottom:
        return std::min(edge, bar.top);
    case DockPosition::Left:
        return std::max(edge, bar.right);
    case DockPosition::Right:
        return std::min(edge, bar.left);
    }
    return edge;
}

os::Rect extend_to_edge(os::Monitors& monitors, os::Rect work, const os::Rect& monitor, DockPosition position)
{
    const std::int32_t edge = edge_coordinate(monitors, monitor, position);
    switch (position) {
    case DockPosition::Top:
        work.top = edge;
        break;
    case DockPosition::Bottom:
        work.bottom = edge;
        break;
    case DockPosition::Left:
        work.left = edge;
        break;
    case DockPosition::Right:
        work.right = edge;
        break;
    }
    return work;
}

os::Rect dock_area(os::WindowQueries& queries, os::Monitors& monitors, const DockState& dock, os::WindowHandle window)
{
    const os::MonitorHandle monitor
        = window != os::kNoWindow && queries.is_window(window) ? monitors.monitor_from_window(window) : os::kNoMonitor;
    const auto info = monitor != os::kNoMonitor ? monitors.monitor_info(monitor) : std::nullopt;
    if (!info)
        return monitors.primary_work_area().value_or(os::Rect {});

    std::optional<DockPosition> side;
    if (const auto record = dock.app_bar.get()) {
        if (record->monitor == monitor)
            side = record->edge;
    } else {
        const DockPlacement placement = dock.placement();
        if (placement.window != os::kNoWindow && queries.is_window(placement.window)
            && monitors.monitor_from_window(placement.window) == monitor)
            side = placement.position;
    }
    return side ? extend_to_edge(monitors, info->work, info->monitor, *side) : info->work;
}

DockWindowSize dock_window_size(const os::Rect& area)
{
    const auto clamp = [](std::int64_t span, std::int32_t least) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(span, least, std::numeric_limits<std::int32_t>::max()));
    };
    return { clamp(std::int64_t { area.right } - area.left, kMinDockWindowWidth),
        clamp(std::int64_t { area.bottom } - area.top, kMinDockWindowHeight) };
}

os::Rect dock_window_rect(const os::Rect& area)
{
    const DockWindowSize size = dock_window_size(area);
    const auto end = [](std::int32_t start, std::int32_t span) {
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t { start } + span, std::numeric_limits<std::int32_t>::max()));
    };
    return { area.left, area.top, end(area.left, size.width), end(area.top, size.height) };
}

os::Rect strip_rect(DockPosition position, std::int32_t thickness, DockWindowSize size)
{
    const auto [width, height] = size;
    switch (position) {
    case DockPosition::Top:
        return { 0, 0, width, std::min(thickness, height) };
    case DockPosition::Bottom:
        return { 0, std::max(0, height - thickness), width, height };
    case DockPosition::Left:
        return { 0, 0, std::min(thickness, width), height };
    case DockPosition::Right:
        return { std::max(0, width - thickness), 0, width, height };
    }
    return { 0, 0, width, height };
}

} // namespace nimbradock
