#include "app/app_context.h"

namespace nimbradock {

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
    , apps(dock, [](os::WindowHandle, os::WindowHandle, std::optional<std::int32_t>, std::optional<DockPosition>) {})
{
}

} // namespace nimbradock
