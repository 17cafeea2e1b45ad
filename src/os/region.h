#pragma once
// Window regions: the area of a window that is drawn and takes clicks. A Region is owned by
// whoever holds it and deleted with it; handing it to set_window_region passes it to the system
// when the call succeeds.

#include <cstdint>

#include "os/types.h"

namespace nimbradock::os {

class Region {
public:
    virtual ~Region() = default;
    // CombineRgn with RGN_DIFF / RGN_OR against a rectangle; false when the call fails (the
    // region is then left as the system left it).
    virtual bool subtract(const Rect& rect) = 0;
    virtual bool unite(const Rect& rect) = 0;
};

// GetWindowRgnBox's answer: what kind of region the window has (same values as the Win32
// constants) and its bounding box.
enum class RegionKind : int { Error = 0, Null = 1, Simple = 2, Complex = 3 };

struct RegionBox {
    RegionKind kind = RegionKind::Error;
    Rect box;
};

enum class Redraw { No, Yes };

// NotifyWinEvent event codes the dock sends.
namespace win_event {
inline constexpr std::uint32_t kObjectStateChange = 0x800A;
inline constexpr std::uint32_t kObjectLocationChange = 0x800B;
} // namespace win_event

} // namespace nimbradock::os
