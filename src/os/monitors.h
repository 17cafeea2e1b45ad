#pragma once
// Values the monitor, DPI and app-bar methods of the platform layer take and give. Numbers equal
// their Win32 counterparts so that the backend passes them through.

#include <cstdint>

#include "os/types.h"

namespace nimbradock::os {

// A monitor handle carried like a window handle; 0 for none.
using MonitorHandle = std::int64_t;
inline constexpr MonitorHandle kNoMonitor = 0;

// GetMonitorInfoW: the whole monitor and the part of it the shell leaves to windows.
struct MonitorInfo {
    Rect monitor;
    Rect work;
    bool primary = false;
    friend constexpr bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

// The DPI of a monitor at 100 % scale.
inline constexpr std::uint32_t kBaseDpi = 96;

// Screen edges as the shell's app-bar messages name them (ABE_*).
enum class AppBarEdge : std::uint32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// ABM_GETTASKBARPOS. The edge is the raw code the shell reported, which need not be one of
// AppBarEdge's values.
struct TaskbarPosition {
    Rect rect;
    std::uint32_t edge = 0;
};

// ABM_GETSTATE bits.
namespace app_bar_state {
inline constexpr std::uint32_t kAutoHide = 0x1;
inline constexpr std::uint32_t kAlwaysOnTop = 0x2;
} // namespace app_bar_state

} // namespace nimbradock::os
