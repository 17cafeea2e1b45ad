// Bodies of the dock placement commands: where the dock window sits, how much of it shows, and
// the screen reservation of its strip.

#include "dock/placement_commands.h"

#include <algorithm>

#include "dock/app_bar.h"
#include "dock/dock_geometry.h"
#include "dock/dock_placement.h"
#include "dock/dock_region.h"

namespace nimbradock {
namespace {

Topmost topmost_unless_covered(const DockPlacement& placement)
{
    return placement.covered ? Topmost::No : Topmost::Yes;
}

CommandResult set_dock_position(const Args& args, DockContext& dock)
{
    const DockPosition position = args.position("position");
    const DockPlacement placement = dock.state.update([position](DockPlacement& p) { p.position = position; });
    if (placement.expanded)
        return Json(true);
    return Json(apply_dock_placement(dock, placement.window, position, args.optional_integer("barSize"),
        DockRegion::Strip, Activation::Keep, topmost_unless_covered(placement)));
}

CommandResult set_dock_sizes(const Args& args, DockContext& dock)
{
    const std::int32_t height = std::clamp(args.integer("height"), kMinBarHeight, kMaxBarHeight);
    const std::int32_t width = std::clamp(args.integer("width"), kMinBarWidth, kMaxBarWidth);
    dock.state.update([&](DockPlacement& p) {
        p.bar_height = height;
        p.bar_width = width;
    });
    return Json(nullptr);
}

enum class Overlay { Keep, Clear };

// set_dock_expanded and set_dock_fullscreen_overlay: the whole area, activated and topmost, or
// back to the bar. The position is the given one (stored) or the stored one.
bool show_whole_area(DockContext& dock, bool whole, const Args& args, Overlay covered)
{
    const auto given = args.optional_position("position");
    const DockPlacement placement = dock.state.update([&](DockPlacement& p) {
        if (covered == Overlay::Clear) {
            p.covered = false;
            p.fullscreen_target = os::kNoWindow;
        }
        p.expanded = whole;
        if (given)
            p.position = *given;
    });
    return apply_dock_placement(dock, placement.window, placement.position, args.optional_integer("barHeight"),
        whole ? DockRegion::Full : DockRegion::Strip, whole ? Activation::Activate : Activation::Keep,
        whole ? Topmost::Yes : topmost_unless_covered(placement));
}

CommandResult set_dock_expanded(const Args& args, DockContext& dock)
{
    return Json(show_whole_area(dock, args.boolean("expanded"), args, Overlay::Keep));
}

CommandResult set_dock_fullscreen_overlay(const Args& args, DockContext& dock)
{
    const bool fullscreen = args.boolean("fullscreen");
    return Json(show_whole_area(dock, fullscreen, args, fullscreen ? Overlay::Clear : Overlay::Keep));
}

CommandResult set_dock_covered_by_fullscreen(const Args& args, DockContext& dock)
{
    if (!args.boolean("covered")) {
        const DockPlacement placement = dock.state.update([](DockPlacement& p) {
            p.covered = false;
            p.fullscreen_target = os::kNoWindow;
        });
        return Json(apply_dock_placement(dock, placement.window, placement.position, std::nullopt, DockRegion::Strip,
            Activation::Keep, Topmost::Yes));
    }
    const os::WindowHandle target = args.optional_handle("targetHwnd").value_or(os::kNoWindow);
    const DockPlacement placement = dock.state.update([target](DockPlacement& p) {
        p.expanded = false;
        p.fullscreen_target = target;
        p.covered = true;
    });
    if (!dock.desktop.queries.is_window(placement.window))
        return Json(false);
    place_below_target(dock, placement.window, target);
    return Json(true);
}

CommandResult set_dock_toast_rect(const Args& args, DockContext& dock)
{
    const auto rect = args.optional_rect("rect");
    const bool usable = rect && rect->left < rect->right && rect->top < rect->bottom;
    dock.state.notice_rect.set(usable ? rect : std::nullopt);
    const os::WindowHandle window = dock.state.placement().window;
    if (window == os::kNoWindow || !dock.desktop.queries.is_window(window))
        return Json(nullptr);
    if (const auto base = dock.state.base_region.get())
        apply_dock_region(dock, window, *base);
    return Json(nullptr);
}

CommandResult dock_manager_to_top(const Args& args, DockContext& dock)
{
    const auto given = args.optional_position("position");
    const DockPlacement placement = dock.state.update([](DockPlacement& p) {
        p.expanded = false;
        p.covered = false;
        p.fullscreen_target = os::kNoWindow;
    });
    return Json(apply_dock_placement(dock, placement.window, given.value_or(placement.position),
        args.optional_integer("barHeight"), DockRegion::Strip, Activation::Keep, Topmost::Yes));
}

CommandResult set_dock_appbar(const Args& args, DockContext& dock)
{
    const bool enabled = args.boolean("enabled");
    const auto given = args.optional_position("position");
    // The reservation waits on the shell: it runs on the blocking pool, and the command answers
    // once it is done.
    dock.executor.run_blocking([&] {
        if (!enabled) {
            release_app_bar(dock);
            return;
        }
        dock.state.app_bar_enabled.store(true);
        const DockPlacement placement = dock.state.update([&](DockPlacement& p) {
            if (given)
                p.position = *given;
        });
        request_app_bar(dock, placement.window, placement.position,
            dock_thickness(dock.desktop.monitors, dock.state, placement.window, placement.position, std::nullopt));
    });
    return Json(nullptr);
}

CommandResult minimize_manager(const Args&, DockContext& dock)
{
    if (dock.window_control) {
        dock.window_control->minimize_dock_window();
        return Json(nullptr);
    }
    const os::WindowHandle window = dock.state.placement().window;
    if (window != os::kNoWindow && dock.desktop.queries.is_window(window))
        dock.desktop.actions.show_window(window, os::ShowCommand::Minimize);
    return Json(nullptr);
}

CommandResult close_manager(const Args&, DockContext& dock)
{
    // The reservation goes first: once the window is gone nothing would remove it.
    release_app_bar(dock);
    if (dock.window_control)
        dock.window_control->close_dock_window();
    return Json(nullptr);
}

} // namespace

void bind_placement_commands(Dispatcher& dispatcher, DockContext& dock)
{
    dispatcher.bind("set_dock_position", set_dock_position, dock);
    dispatcher.bind("set_dock_sizes", set_dock_sizes, dock);
    dispatcher.bind("set_dock_appbar", set_dock_appbar, dock);
    dispatcher.bind("set_dock_expanded", set_dock_expanded, dock);
    dispatcher.bind("set_dock_fullscreen_overlay", set_dock_fullscreen_overlay, dock);
    dispatcher.bind("set_dock_covered_by_fullscreen", set_dock_covered_by_fullscreen, dock);
    dispatcher.bind("set_dock_toast_rect", set_dock_toast_rect, dock);
    dispatcher.bind("dock_manager_to_top", dock_manager_to_top, dock);
    dispatcher.bind("minimize_manager", minimize_manager, dock);
    dispatcher.bind("close_manager", close_manager, dock);
}

} // namespace nimbradock
