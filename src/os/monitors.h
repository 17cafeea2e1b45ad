#pragma once
// Monitors, DPI, the taskbar and app bars: the role and the values it takes and gives. Numbers
// equal their Win32 counterparts so that the backend passes them through.

#include <cstdint>
#include <optional>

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

// Monitors, their DPI, the taskbar and the app-bar reservations that shrink work areas.
class Monitors {
public:
    virtual ~Monitors() = default;

    // MonitorFromWindow(MONITOR_DEFAULTTONEAREST); kNoMonitor when there is none.
    virtual MonitorHandle monitor_from_window(WindowHandle window) = 0;
    // GetMonitorInfoW; nothing on failure.
    virtual std::optional<MonitorInfo> monitor_info(MonitorHandle monitor) = 0;
    // SystemParametersInfoW(SPI_GETWORKAREA): the primary monitor's work area; nothing on failure.
    virtual std::optional<Rect> primary_work_area() = 0;
    // GetDpiForWindow; 0 when the window is gone or the system cannot say.
    virtual std::uint32_t window_dpi(WindowHandle window) = 0;
    // GetDpiForSystem; 0 when the system cannot say.
    virtual std::uint32_t system_dpi() = 0;
    // SHAppBarMessage(ABM_GETSTATE): app_bar_state:: bits of the taskbar.
    virtual std::uint32_t app_bar_state() = 0;
    // SHAppBarMessage(ABM_GETTASKBARPOS); nothing when it fails.
    virtual std::optional<TaskbarPosition> taskbar_position() = 0;
    // SHAppBarMessage(ABM_NEW) without a callback message: whether the window was registered.
    virtual bool app_bar_new(WindowHandle window) = 0;
    // SHAppBarMessage(ABM_SETPOS): the rectangle as the system adjusted and reserved it.
    virtual Rect app_bar_set_pos(WindowHandle window, AppBarEdge edge, const Rect& rect) = 0;
    // SHAppBarMessage(ABM_REMOVE).
    virtual void app_bar_remove(WindowHandle window) = 0;
};

} // namespace nimbradock::os
