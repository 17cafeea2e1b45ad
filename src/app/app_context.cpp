#include "app/app_context.h"

namespace nimbradock {
namespace {

// Where a launched program's window goes. The tiling engine is to put it over the whole area the
// dock leaves free (one full slot, the dock collapsing to its bar); this is the one place that
// connects it. Without it the window stays where its program put it, and its handle is still
// answered.
apps::PlaceWindow launched_window_placement()
{
    return [](os::WindowHandle, os::WindowHandle, std::optional<std::int32_t>, std::optional<DockPosition>) {};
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
    , apps(dock, launched_window_placement())
{
}

} // namespace nimbradock
