#include "lib/dock_startup.h"

#include "lib/app_bar.h"
#include "lib/dock_placement.h"

namespace nimbradock {

bool place_dock_at_startup(AppContext& app, os::WindowHandle dock)
{
    app.dock_window.store(dock);
    app.dock.covered.store(false);
    app.dock.fullscreen_target.store(os::kNoWindow);
    return apply_dock_placement(
        app, dock, app.dock.current_position(), std::nullopt, DockRegion::Strip, Activation::Keep, Topmost::Yes);
}

void on_dock_scale_changed(AppContext& app)
{
    DockState& dock = app.dock;
    const os::WindowHandle window = app.dock_window.load();
    const DockPosition position = dock.current_position();
    if (dock.expanded.load()) {
        dock.covered.store(false);
        dock.fullscreen_target.store(os::kNoWindow);
        apply_dock_placement(app, window, position, std::nullopt, DockRegion::Full, Activation::Activate, Topmost::Yes);
        return;
    }
    apply_dock_placement(app, window, position, std::nullopt, DockRegion::Strip, Activation::Keep,
        dock.covered.load() ? Topmost::No : Topmost::Yes);
}

void install_dock_placement_hooks(AppContext& app)
{
    app.hooks.before_dock_shown = [&app] { place_dock_at_startup(app, app.dock_window.load()); };
    app.hooks.dock_scale_changed = [&app] { on_dock_scale_changed(app); };
    app.hooks.release_app_bar = [&app] { release_app_bar(app); };
}

} // namespace nimbradock
