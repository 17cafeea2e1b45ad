// Bodies of the dock placement commands: where the dock window sits, how much of it shows, and
// the screen reservation of its strip.

#include <algorithm>

#include "lib/app_bar.h"
#include "lib/commands/register.h"
#include "lib/dock_geometry.h"
#include "lib/dock_placement.h"
#include "lib/dock_region.h"

namespace nimbradock {
namespace {

Topmost topmost_unless_covered(const DockState& dock)
{
    return dock.covered.load() ? Topmost::No : Topmost::Yes;
}

// The given position, stored, or the stored one.
DockPosition given_or_current(DockState& dock, std::optional<DockPosition> given)
{
    if (!given)
        return dock.current_position();
    dock.store_position(*given);
    return *given;
}

CommandResult set_dock_position(const Args& args, AppContext& app)
{
    const DockPosition position = args.position("position");
    app.dock.store_position(position);
    if (app.dock.expanded.load())
        return Json(true);
    return Json(apply_dock_placement(app, app.dock_window.load(), position, args.optional_integer("barSize"),
        DockRegion::Strip, Activation::Keep, topmost_unless_covered(app.dock)));
}

CommandResult set_dock_sizes(const Args& args, AppContext& app)
{
    app.dock.bar_height.store(std::clamp(args.integer("height"), kMinBarHeight, kMaxBarHeight));
    app.dock.bar_width.store(std::clamp(args.integer("width"), kMinBarWidth, kMaxBarWidth));
    return Json(nullptr);
}

// set_dock_expanded and set_dock_fullscreen_overlay: the whole area, activated and topmost, or
// back to the bar.
bool show_whole_area(AppContext& app, bool whole, const Args& args)
{
    DockState& dock = app.dock;
    dock.expanded.store(whole);
    const DockPosition position = given_or_current(dock, args.optional_position("position"));
    return apply_dock_placement(app, app.dock_window.load(), position, args.optional_integer("barHeight"),
        whole ? DockRegion::Full : DockRegion::Strip, whole ? Activation::Activate : Activation::Keep,
        whole ? Topmost::Yes : topmost_unless_covered(dock));
}

CommandResult set_dock_expanded(const Args& args, AppContext& app)
{
    return Json(show_whole_area(app, args.boolean("expanded"), args));
}

CommandResult set_dock_fullscreen_overlay(const Args& args, AppContext& app)
{
    const bool fullscreen = args.boolean("fullscreen");
    if (fullscreen) {
        app.dock.covered.store(false);
        app.dock.fullscreen_target.store(os::kNoWindow);
    }
    return Json(show_whole_area(app, fullscreen, args));
}

CommandResult set_dock_covered_by_fullscreen(const Args& args, AppContext& app)
{
    DockState& dock = app.dock;
    const os::WindowHandle window = app.dock_window.load();
    if (!args.boolean("covered")) {
        dock.covered.store(false);
        dock.fullscreen_target.store(os::kNoWindow);
        return Json(apply_dock_placement(
            app, window, dock.current_position(), std::nullopt, DockRegion::Strip, Activation::Keep, Topmost::Yes));
    }
    const os::WindowHandle target = args.optional_handle("targetHwnd").value_or(os::kNoWindow);
    dock.expanded.store(false);
    dock.dock_window.store(window);
    dock.fullscreen_target.store(target);
    dock.covered.store(true);
    if (!app.desktop.is_window(window))
        return Json(false);
    place_below_target(app, window, target);
    return Json(true);
}

CommandResult set_dock_toast_rect(const Args& args, AppContext& app)
{
    DockState& dock = app.dock;
    const auto rect = args.optional_rect("rect");
    const bool usable = rect && rect->left < rect->right && rect->top < rect->bottom;
    dock.notice_rect.set(usable ? rect : std::nullopt);
    const os::WindowHandle window = dock.dock_window.load();
    if (window == os::kNoWindow || !app.desktop.is_window(window))
        return Json(nullptr);
    if (const auto base = dock.base_region.get())
        apply_dock_region(app, window, *base);
    return Json(nullptr);
}

CommandResult dock_manager_to_top(const Args& args, AppContext& app)
{
    DockState& dock = app.dock;
    dock.expanded.store(false);
    dock.covered.store(false);
    dock.fullscreen_target.store(os::kNoWindow);
    const DockPosition position = args.optional_position("position").value_or(dock.current_position());
    return Json(apply_dock_placement(app, app.dock_window.load(), position, args.optional_integer("barHeight"),
        DockRegion::Strip, Activation::Keep, Topmost::Yes));
}

CommandResult set_dock_appbar(const Args& args, AppContext& app)
{
    const bool enabled = args.boolean("enabled");
    const auto position = args.optional_position("position");
    // The reservation waits on the shell: it runs on the blocking pool, and the command answers
    // once it is done.
    app.executor.run_blocking([&] {
        if (!enabled) {
            release_app_bar(app);
            return;
        }
        app.dock.app_bar_enabled.store(true);
        const DockPosition edge = given_or_current(app.dock, position);
        const os::WindowHandle window = app.dock_window.load();
        request_app_bar(app, window, edge, dock_thickness(app.desktop, app.dock, window, edge, std::nullopt));
    });
    return Json(nullptr);
}

CommandResult minimize_manager(const Args&, AppContext& app)
{
    if (app.shell) {
        app.shell->minimize_dock_window();
        return Json(nullptr);
    }
    const os::WindowHandle window = app.dock_window.load();
    if (window != os::kNoWindow && app.desktop.is_window(window))
        app.desktop.show_window(window, os::ShowCommand::Minimize);
    return Json(nullptr);
}

} // namespace

void bind_placement_commands(Dispatcher& dispatcher)
{
    dispatcher.bind("set_dock_position", set_dock_position);
    dispatcher.bind("set_dock_sizes", set_dock_sizes);
    dispatcher.bind("set_dock_appbar", set_dock_appbar);
    dispatcher.bind("set_dock_expanded", set_dock_expanded);
    dispatcher.bind("set_dock_fullscreen_overlay", set_dock_fullscreen_overlay);
    dispatcher.bind("set_dock_covered_by_fullscreen", set_dock_covered_by_fullscreen);
    dispatcher.bind("set_dock_toast_rect", set_dock_toast_rect);
    dispatcher.bind("dock_manager_to_top", dock_manager_to_top);
    dispatcher.bind("minimize_manager", minimize_manager);
}

} // namespace nimbradock
