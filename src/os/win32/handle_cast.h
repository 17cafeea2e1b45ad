#pragma once
// Conversion between the portable window, icon and monitor handles and HWND/HICON/HMONITOR. It happens here and
// nowhere else.
//
// An HWND is a pointer-sized value; user32 only ever hands out values that fit in 32 bits,
// sign-extended on 64-bit Windows, so the signed 64-bit integer of the command channel holds
// every one of them and the round trip is exact.

#include <cstdint>

#include "os/monitors.h"
#include "os/pixels.h"
#include "os/types.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

static_assert(sizeof(HWND) == sizeof(std::intptr_t));
static_assert(sizeof(std::intptr_t) <= sizeof(WindowHandle), "a window handle must hold every HWND of this platform");

// Window and icon handles are both pointer-sized system handles carried as signed 64-bit
// integers.
template<typename Native> Native from_portable_handle(std::int64_t handle)
{
    if constexpr (sizeof(std::intptr_t) < sizeof(std::int64_t)) {
        // A 32-bit build cannot name a handle outside its pointer range: such a value is none.
        if (handle < INTPTR_MIN || handle > INTPTR_MAX)
            return nullptr;
    }
    return reinterpret_cast<Native>(static_cast<std::intptr_t>(handle));
}

template<typename Native> std::int64_t to_portable_handle(Native handle)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle));
}

inline HWND to_hwnd(WindowHandle window)
{
    return from_portable_handle<HWND>(window);
}

inline WindowHandle to_window_handle(HWND window)
{
    return to_portable_handle(window);
}

inline HICON to_hicon(IconHandle icon)
{
    return from_portable_handle<HICON>(icon);
}

inline IconHandle to_icon_handle(HICON icon)
{
    return to_portable_handle(icon);
}

// Monitor handles travel the same way.
inline HMONITOR to_hmonitor(MonitorHandle monitor)
{
    return from_portable_handle<HMONITOR>(monitor);
}

inline MonitorHandle to_monitor_handle(HMONITOR monitor)
{
    return to_portable_handle(monitor);
}

} // namespace nimbradock::os::win32
