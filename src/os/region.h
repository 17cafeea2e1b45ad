#pragma once
// Window regions: the area of a window that is drawn and takes clicks. A Region is owned by
// whoever holds it and deleted with it; handing it to set_window_region passes it to the system
// when the call succeeds.

#include <cstdint>
#include <memory>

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

// Window regions, the frame styles a region's window drops, and the accessibility notices of
// what the dock changed about its own window.
class Regions {
public:
    virtual ~Regions() = default;

    // CreateRectRgn; nullptr on failure.
    virtual std::unique_ptr<Region> create_rect_region(const Rect& rect) = 0;
    // SetWindowRgn with a region made by this desktop. On success the system owns the region;
    // on failure it is deleted here.
    virtual bool set_window_region(WindowHandle window, std::unique_ptr<Region> region, Redraw redraw) = 0;
    // GetWindowRgnBox: the kind and bounding box of the window's region (Error when it has none).
    virtual RegionBox window_region_box(WindowHandle window) = 0;
    // NotifyWinEvent(event, window, OBJID_WINDOW, CHILDID_SELF).
    virtual void notify_win_event(std::uint32_t event, WindowHandle window) = 0;
    // SetWindowLongW(GWL_STYLE): the region's window drops style bits that would draw a frame;
    // false when the call fails.
    virtual bool set_window_style(WindowHandle window, std::uint32_t style) = 0;
};

} // namespace nimbradock::os
