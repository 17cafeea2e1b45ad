#include "dock/dock_refit.h"

#include "dock/dock_geometry.h"

namespace nimbradock {

void refit_dock_window(DockContext& dock)
{
    const DockRoles& desktop = dock.desktop;
    const os::WindowHandle window = dock.state.placement().window;
    if (window == os::kNoWindow || !desktop.queries.is_window(window) || desktop.queries.is_iconic(window))
        return;
    const os::Rect target = dock_window_rect(dock_area(desktop.queries, desktop.monitors, dock.state, window));
    const auto current = desktop.queries.window_rect(window);
    if (!current || *current == target)
        return;
    desktop.actions.set_window_pos(window, os::insert_after::kTop, target, os::swp::kNoActivate | os::swp::kNoZOrder);
}

void schedule_dock_refits(DockContext& dock)
{
    dock.background.spawn([&dock](const std::stop_token& stop) {
        for (const auto delay : kRefitDelays) {
            if (!dock.desktop.clock.sleep_for(delay, stop))
                return;
            refit_dock_window(dock);
        }
    });
}

} // namespace nimbradock
