// Bodies of the tiling commands. Each runs its work on the blocking pool: it waits on windows of
// other programs and on the clock.

#include "tiling/tiling_commands.h"

#include "tiling/expand_windows.h"
#include "tiling/tile_windows.h"
#include "tiling/tiled_status.h"
#include "tiling/window_slots.h"

namespace nimbradock::tiling {
namespace {

template<typename F> auto run_blocking(TilingContext& tiling, F body)
{
    return tiling.dock.executor.run_blocking(std::move(body));
}

// The tilings show the bar again before they start: the dock stops showing its whole area, and
// the dock window is the window the commands act on.
os::WindowHandle leave_whole_area(TilingContext& tiling)
{
    return tiling.dock.state.update([](DockPlacement& p) { p.expanded = false; }).window;
}

CommandResult tile_windows_layout(const Args& args, TilingContext& tiling)
{
    TileRequest request;
    request.slots = args.tile_slots("slots");
    request.thickness = args.optional_integer("topBarHeight");
    request.position = args.optional_position("position");
    request.minimize = args.optional_handles("minimizeHwnds").value_or(std::vector<os::WindowHandle> {});
    request.capture = args.optional_handles("captureHwnds").value_or(std::vector<os::WindowHandle> {});
    request.z_order = args.optional_handles("zOrder").value_or(std::vector<os::WindowHandle> {});
    request.dock_window = leave_whole_area(tiling);
    return to_json(run_blocking(tiling, [&] { return tile_windows(tiling, request); }));
}

CommandResult activate_and_tile_below(const Args& args, TilingContext& tiling)
{
    TileRequest request;
    request.slots = { TileSlot { args.handle("targetHwnd"), 0.0F, 0.0F, 1.0F, 1.0F } };
    request.thickness = args.optional_integer("topBarHeight");
    request.position = args.optional_position("position");
    request.minimize = args.optional_handles("minimizeHwnds").value_or(std::vector<os::WindowHandle> {});
    request.capture = args.optional_handles("captureHwnds").value_or(std::vector<os::WindowHandle> {});
    request.dock_window = leave_whole_area(tiling);
    return to_json(run_blocking(tiling, [&] { return tile_windows(tiling, request); }));
}

CommandResult expand_windows_to_work_area(const Args& args, TilingContext& tiling)
{
    const std::vector<TileSlot>& slots = args.tile_slots("slots");
    return Json(run_blocking(tiling, [&] { return expand_windows_to_work_area(tiling, slots); }));
}

CommandResult get_window_slots(const Args& args, TilingContext& tiling)
{
    const std::vector<TileSlot> slots = run_blocking(tiling, [&] {
        return get_window_slots(
            tiling, args.handles("hwnds"), args.optional_integer("topBarHeight"), args.optional_position("position"));
    });
    Json result = Json::array();
    for (const TileSlot& slot : slots)
        result.push_back(to_json(slot));
    return result;
}

CommandResult check_tiled_windows_status(const Args& args, TilingContext& tiling)
{
    const std::vector<WindowStatus> statuses
        = run_blocking(tiling, [&] { return check_tiled_windows_status(tiling, args.handles("hwnds")); });
    Json result = Json::array();
    for (const WindowStatus& status : statuses)
        result.push_back(to_json(status));
    return result;
}

} // namespace

void bind_tiling_commands(Dispatcher& dispatcher, TilingContext& tiling)
{
    dispatcher.bind("tile_windows_layout", tile_windows_layout, tiling);
    dispatcher.bind("activate_and_tile_below", activate_and_tile_below, tiling);
    dispatcher.bind("expand_windows_to_work_area", expand_windows_to_work_area, tiling);
    dispatcher.bind("get_window_slots", get_window_slots, tiling);
    dispatcher.bind("check_tiled_windows_status", check_tiled_windows_status, tiling);
}

} // namespace nimbradock::tiling
