// Window regions, the style bits that go with them and accessibility notices.

#include "os/win32/gdi_region.h"
#include "os/win32/handle_cast.h"
#include "os/win32/rect_cast.h"
#include "os/win32/win32_desktop.h"

namespace nimbradock::os::win32 {

bool Win32Region::combine(const Rect& rect, int mode)
{
    UniqueRegion operand(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
    if (!operand)
        return false;
    return CombineRgn(m_region.get(), m_region.get(), operand.get(), mode) != ERROR;
}

bool Win32Region::subtract(const Rect& rect)
{
    return combine(rect, RGN_DIFF);
}

bool Win32Region::unite(const Rect& rect)
{
    return combine(rect, RGN_OR);
}

std::unique_ptr<Region> Win32Desktop::create_rect_region(const Rect& rect)
{
    UniqueRegion region(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
    if (!region)
        return nullptr;
    return std::make_unique<Win32Region>(std::move(region));
}

bool Win32Desktop::set_window_region(WindowHandle window, std::unique_ptr<Region> region, Redraw redraw)
{
    auto* gdi = dynamic_cast<Win32Region*>(region.get());
    if (!gdi)
        return false;
    if (!SetWindowRgn(to_hwnd(window), gdi->get(), redraw == Redraw::Yes ? TRUE : FALSE))
        return false; // still ours: deleted when `region` goes
    gdi->give_away();
    return true;
}

RegionBox Win32Desktop::window_region_box(WindowHandle window)
{
    RECT box {};
    const int kind = GetWindowRgnBox(to_hwnd(window), &box);
    if (kind < static_cast<int>(RegionKind::Error) || kind > static_cast<int>(RegionKind::Complex))
        return RegionBox {};
    return RegionBox { static_cast<RegionKind>(kind), from_win32_rect(box) };
}

void Win32Desktop::notify_win_event(std::uint32_t event, WindowHandle window)
{
    NotifyWinEvent(event, to_hwnd(window), OBJID_WINDOW, CHILDID_SELF);
}

bool Win32Desktop::set_window_style(WindowHandle window, std::uint32_t style)
{
    // The previous style is the result, and it may be 0: only the last error tells a failure.
    SetLastError(ERROR_SUCCESS);
    const LONG previous = SetWindowLongW(to_hwnd(window), GWL_STYLE, static_cast<LONG>(style));
    return previous != 0 || GetLastError() == ERROR_SUCCESS;
}

} // namespace nimbradock::os::win32
