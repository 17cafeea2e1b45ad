#pragma once
// The dock's geometry: how thick its strip is in physical pixels, where a screen edge really
// starts once the taskbar is accounted for, and the area the dock window covers.

#include <cstdint>
#include <optional>

#include "dock/dock_roles.h"
#include "dock/dock_state.h"

namespace nimbradock {

// The dock window is never smaller than this, even on a smaller work area.
inline constexpr std::int32_t kMinDockWindowWidth = 400;
inline constexpr std::int32_t kMinDockWindowHeight = 200;
// The strip is never thinner than this many physical pixels.
inline constexpr std::int32_t kMinStripThickness = 96;

os::AppBarEdge app_bar_edge(DockPosition position);

// The strip's thickness in physical pixels for `window` at `position`: `thickness` (logical
// pixels; the stored bar height or width when not given) at the window's DPI, or the system's
// when the window reports none.
std::int32_t dock_thickness(os::Monitors& monitors, const DockState& dock, os::WindowHandle window,
    DockPosition position, std::optional<std::int32_t> thickness);

// Where the edge of monitor rectangle `monitor` at `position` starts: the monitor's own edge, or
// the taskbar's inner edge when a taskbar that does not hide itself lies along it.
std::int32_t edge_coordinate(os::Monitors& monitors, const os::Rect& monitor, DockPosition position);

// `work` with its side at `position` moved out to edge_coordinate.
os::Rect extend_to_edge(os::Monitors& monitors, os::Rect work, const os::Rect& monitor, DockPosition position);

// The screen rectangle the dock window covers: its monitor's work area, extended over the
// dock's own reserved strip. The primary work area when the window or its monitor is unknown.
os::Rect dock_area(os::WindowQueries& queries, os::Monitors& monitors, const DockState& dock, os::WindowHandle window);

// The dock window's size for `area`: the area's, but at least the minimum window size.
struct DockWindowSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
DockWindowSize dock_window_size(const os::Rect& area);
// The dock window's screen rectangle for `area`: at the area's top-left corner, of
// dock_window_size.
os::Rect dock_window_rect(const os::Rect& area);

// The strip along `position` of a window of `size`, relative to its top-left corner.
os::Rect strip_rect(DockPosition position, std::int32_t thickness, DockWindowSize size);

} // namespace nimbradock
