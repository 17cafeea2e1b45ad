#include "app/app_context.h"

#include "tiling/tile_windows.h"

namespace nimbradock {
namespace {

// Where a launched program's window goes: over the whole area the dock leaves free, as one full
// slot, the dock collapsing to its bar.
apps::PlaceWindow launched_window_placement(tiling::TilingContext& tiling)
{
    return [&tiling](os::WindowHandle dock_window, os::WindowHandle window, std::optional<std::int32_t> thickness,
               std::optional<DockPosition> position) {
        tiling::TileRequest request;
        request.dock_window = dock_window;
        request.slots = { TileSlot { window, 0, 0, 1, 1 } };
        request.thickness = thickness;
        request.position = position;
        tiling::tile_windows(tiling, request);
    };
}

} // namespace

AppContext::AppContext(os::Desktop& desktop_, EventEmitter& events_, Executor& executor_)
    : desktop(desktop_)
    , events(events_)
    , executor(executor_)
    , windows(desktop_,
          [this] {
              const DockPlacement placement = dock.state.placement();
              return wm::BarThickness { placement.bar_height, placement.bar_width };
          })
    , dock(desktop_, windows.discovery, executor_, background)
    , tiling(desktop_, windows, dock)
    , apps(desktop_, dock, launched_window_placement(tiling))
{
}

} // namespace nimbradock
