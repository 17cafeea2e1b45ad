#include "dock/dock_placement.h"

#include <algorithm>

#include "dock/app_bar.h"
#include "dock/dock_geometry.h"
#include "dock/dock_region.h"
#include "window_model/window_operations.h"

namespace nimbradock {
namespace {

// How far up from the target the Z-order check looks.
constexpr std::ptrdiff_t kZOrderSteps = 128;

constexpr std::uint32_t kKeepPlace = os::swp::kNoActivate | os::swp::kNoMove | os::swp::kNoSize;

} // namespace

bool apply_dock_placement(DockContext& dock, os::WindowHandle window, DockPosition position,
    std::optional<std::int32_t> thickness, DockRegion region, Activation activation, Topmost topmost)
{
    const DockRoles& desktop = dock.desktop;
    if (!desktop.queries.is_window(window))
        return false;
    dock.state.update([window](DockPlacement& p) { p.window = window; });
    const std::int32_t strip = dock_thickness(desktop.monitors, dock.state, window, position, thickness);
    request_app_bar(dock, window, position, strip);

    const os::Rect area = dock_area(desktop.queries, desktop.monitors, dock.state, window);
    const DockWindowSize size = dock_window_size(area);
    const os::Rect target = dock_window_rect(area);
    const os::Rect clip
        = region == DockRegion::Full ? os::Rect { 0, 0, size.width, size.height } : strip_rect(position, strip, size);
    // The strip is clipped before the window grows over the whole area, so nothing flashes.
    if (region == DockRegion::Strip)
        apply_dock_region(dock, window, clip);

    std::uint32_t flags = os::swp::kShowWindow;
    if (desktop.queries.window_rect(window) == target)
        flags |= os::swp::kNoMove | os::swp::kNoSize;
    if (activation == Activation::Keep)
        flags |= os::swp::kNoActivate;
    desktop.actions.set_window_pos(
        window, topmost == Topmost::Yes ? os::insert_after::kTopmost : os::insert_after::kNoTopmost, target, flags);

    if (region == DockRegion::Full)
        apply_dock_region(dock, window, clip);
    else if (topmost == Topmost::No)
        place_below_target(dock, window, dock.state.placement().fullscreen_target);
    return true;
}

bool dock_above_target(os::WindowQueries& queries, os::WindowHandle window, os::WindowHandle target)
{
    if ((queries.window_ex_style(window) & os::ex_style::kTopmost) != 0)
        return true;
    // Top-level windows front to back: the windows above the target come before it.
    const std::vector<os::WindowHandle> order = queries.enum_windows();
    const auto at_target = std::ranges::find(order, target);
    if (at_target == order.end())
        return false;
    const auto first = at_target - std::min(at_target - order.begin(), kZOrderSteps);
    return std::find(first, at_target, window) != at_target;
}

void place_below_target(DockContext& dock, os::WindowHandle window, os::WindowHandle target)
{
    const DockRoles& desktop = dock.desktop;
    desktop.actions.set_window_pos(window, os::insert_after::kNoTopmost, os::Rect {}, kKeepPlace);
    if (target <= os::kNoWindow || !desktop.queries.is_window(target)) {
        desktop.actions.set_window_pos(window, os::insert_after::kBottom, os::Rect {}, kKeepPlace);
        return;
    }
    // The foreground goes to the target, unless that would cross the elevation barrier.
    if (desktop.queries.foreground_window() == window && !wm::window_behind_elevation_barrier(dock.discovery, target))
        wm::force_foreground(desktop.queries, desktop.actions, target);
    const bool inserted = desktop.actions.set_window_pos(window, target, os::Rect {}, kKeepPlace);
    if (!inserted || dock_above_target(desktop.queries, window, target))
        desktop.actions.set_window_pos(window, os::insert_after::kBottom, os::Rect {}, kKeepPlace);
}

} // namespace nimbradock
