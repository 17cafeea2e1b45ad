#pragma once
// What became of tiled windows, polled by the view while a tiled view is shown: closed,
// minimised, maximised, made fullscreen or pushed into the dock's strip, and whether the left
// mouse button is down (the view holds back while it is).

#include <chrono>
#include <cstdint>
#include <vector>

#include "channel/command_types.h"
#include "tiling/tiling_context.h"

namespace nimbradock::tiling {

// A window that is there but hidden gets this long to show again before it counts as closed.
inline constexpr std::chrono::milliseconds kInvisibleGrace { 60 };
// A frame that covers its monitor or work area to within this many pixels is fullscreen.
inline constexpr std::int32_t kFullscreenTolerance = 2;
// A window overlaps the dock when it reaches more than this far into the strip ...
inline constexpr std::int32_t kStripOverlap = 6;
// ... and more than this far beyond the strip's outer edge.
inline constexpr std::int32_t kBeyondStripEdge = 24;

struct WindowStatus {
    os::WindowHandle hwnd = os::kNoWindow;
    bool is_closed = false;
    bool is_minimized = false;
    bool is_maximized = false;
    bool is_fullscreen = false;
    bool is_overlapping_dock = false;
    bool is_pointer_down = false;
};

Json to_json(const WindowStatus& status);

// One status per handle of 1 or more, in order. Keeps a covered dock below its fullscreen
// target first. Waits kInvisibleGrace for each hidden window, one after another.
std::vector<WindowStatus> check_tiled_windows_status(
    TilingContext& tiling, const std::vector<os::WindowHandle>& windows);

} // namespace nimbradock::tiling
