#include "tiling/tiling_context.h"

#include <system_error>

#include "tiling/window_placing.h"

namespace nimbradock::tiling {

std::optional<std::jthread> start_system_thread(std::function<void()> body)
{
    try {
        return std::jthread(std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::vector<os::WindowHandle> take_over_windows(TilingContext& tiling, const std::vector<TileSlot>& slots)
{
    std::vector<os::WindowHandle> windows;
    windows.reserve(slots.size());
    for (const TileSlot& slot : slots)
        windows.push_back(slot.hwnd);
    tiling.windows.recently_placed.record(windows, tiling.desktop.clock.now());
    const os::WindowHandle under_capture = tiling.windows.capture.window_under_invisible_capture();
    for (const os::WindowHandle window : windows)
        repair_transparency(tiling.desktop, window, under_capture);
    return windows;
}

} // namespace nimbradock::tiling
