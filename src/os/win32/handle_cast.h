#pragma once
// Conversion between the portable window handle and HWND. It happens here and nowhere else.
//
// An HWND is a pointer-sized value; user32 only ever hands out values that fit in 32 bits,
// sign-extended on 64-bit Windows, so the signed 64-bit integer of the command channel holds
// every one of them and the round trip is exact.

#include <cstdint>

#include "os/types.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

static_assert(sizeof(HWND) == sizeof(std::intptr_t));
static_assert(sizeof(std::intptr_t) <= sizeof(WindowHandle), "a window handle must hold every HWND of this platform");

inline HWND to_hwnd(WindowHandle window)
{
    if constexpr (sizeof(std::intptr_t) < sizeof(WindowHandle)) {
        // A 32-bit build cannot name a handle outside its pointer range: such a value is no window.
        if (window < INTPTR_MIN || window > INTPTR_MAX)
            return nullptr;
    }
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(window));
}

inline WindowHandle to_window_handle(HWND window)
{
    return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window));
}

} // namespace nimbradock::os::win32
