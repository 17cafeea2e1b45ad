#include "dock/dock_startup.h"

#include "dock/dock_placement.h"

namespace nimbradock {

bool place_dock_at_startup(DockContext& dock, os::WindowHandle window)
{
    const DockPlacement placement = dock.state.update([window](DockPlacement& p) {
        p.window = window;
        p.covered = false;
        p.fullscreen_target = os::kNoWindow;
    });
    return apply_dock_placement(
        dock, window, placement.position, std::nullopt, DockRegion::Strip, Activation::Keep, Topmost::Yes);
}

void on_dock_scale_changed(DockContext& dock)
{
    const DockPlacement placement = dock.state.update([](DockPlacement& p) {
        if (p.expanded) {
            p.covered = false;
            p.fullscreen_target = os::kNoWindow;
        }
    });
    if (placement.expanded) {
        apply_dock_placement(dock, placement.window, placement.position, std::nullopt, DockRegion::Full,
            Activation::Activate, Topmost::Yes);
        return;
    }
    apply_dock_placement(dock, placement.window, placement.position, std::nullopt, DockRegion::Strip, Activation::Keep,
        placement.covered ? Topmost::No : Topmost::Yes);
}

} // namespace nimbradock
