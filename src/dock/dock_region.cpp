#include "dock/dock_region.h"

namespace nimbradock {
namespace {

// A region on a window with a system menu or maximise box gets a frame drawn around it: drop
// both and have the frame recomputed.
void drop_frame_styles(const DockRoles& desktop, os::WindowHandle window)
{
    const std::uint32_t style = desktop.queries.window_style(window);
    const std::uint32_t framed = os::style::kSysMenu | os::style::kMaximizeBox;
    if ((style & framed) == 0)
        return;
    desktop.regions.set_window_style(window, style & ~framed);
    desktop.actions.set_window_pos(window, os::insert_after::kTop, os::Rect {},
        os::swp::kNoSize | os::swp::kNoMove | os::swp::kNoZOrder | os::swp::kNoActivate | os::swp::kFrameChanged);
}

} // namespace

void apply_dock_region(DockContext& dock, os::WindowHandle window, const os::Rect& rect)
{
    const DockRoles& desktop = dock.desktop;
    drop_frame_styles(desktop, window);
    dock.state.base_region.set(rect);
    const auto notice = dock.state.notice_rect.get();
    if (!notice) {
        const os::RegionBox current = desktop.regions.window_region_box(window);
        if (current.kind == os::RegionKind::Complex && current.box == rect)
            return;
    }

    auto region = desktop.regions.create_rect_region(rect);
    if (!region)
        return;
    region->subtract(os::Rect { rect.right - 1, rect.bottom - 1, rect.right, rect.bottom });
    if (notice)
        region->unite(*notice);
    if (!desktop.regions.set_window_region(window, std::move(region), os::Redraw::Yes))
        return; // the region was deleted; the window keeps its previous one
    // Screen readers and other accessibility clients learn that the window's shape changed.
    desktop.regions.notify_win_event(os::win_event::kObjectLocationChange, window);
    desktop.regions.notify_win_event(os::win_event::kObjectStateChange, window);
}

} // namespace nimbradock
