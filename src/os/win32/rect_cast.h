#pragma once
// Conversion between the portable rectangle and RECT; both are left, top, right, bottom with
// right and bottom exclusive.

#include "os/types.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

inline RECT to_win32_rect(const Rect& rect)
{
    return RECT { rect.left, rect.top, rect.right, rect.bottom };
}

inline Rect from_win32_rect(const RECT& rect)
{
    return Rect { rect.left, rect.top, rect.right, rect.bottom };
}

} // namespace nimbradock::os::win32
