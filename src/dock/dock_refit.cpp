#include "lib/dock_refit.h"

#include "lib/dock_geometry.h"

namespace nimbradock {

void refit_dock_window(AppContext& app)
{
    os::Desktop& desktop = app.desktop;
    const os::WindowHandle window = app.dock.dock_window.load();
    if (window == os::kNoWindow || !desktop.is_window(window) || desktop.is_iconic(window))
        return;
    const os::Rect target = dock_window_rect(dock_area(desktop, app.dock, window));
    const auto current = desktop.window_rect(window);
    if (!current || *current == target)
        return;
    desktop.set_window_pos(window, os::insert_after::kTop, target, os::swp::kNoActivate | os::swp::kNoZOrder);
}

void schedule_dock_refits(AppContext& app)
{
    app.background.spawn([&app](std::stop_token stop) {
        for (const auto delay : kRefitDelays) {
            app.desktop.clock().sleep_for(delay);
            if (stop.stop_requested())
                return;
            refit_dock_window(app);
        }
    });
}

} // namespace nimbradock
