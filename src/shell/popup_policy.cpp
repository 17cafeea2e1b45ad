#include "shell/popup_policy.h"

#include <algorithm>

#include "shell/web_address.h"

namespace nimbradock::shell {

bool popup_address_allowed(std::string_view uri)
{
    return is_https_address(uri);
}

std::string PopupCounter::next_label()
{
    return "oauth-popup-" + std::to_string(m_next.fetch_add(1));
}

PopupPlacement popup_placement(const WindowRect& requested, const WindowRect& opener)
{
    PopupPlacement placement;
    if (requested.width > 0 && requested.width != opener.width)
        placement.width = requested.width;
    if (requested.height > 0 && requested.height != opener.height)
        placement.height = requested.height;
    if (requested.x != opener.x || requested.y != opener.y)
        placement.position = WindowRect { .x = requested.x, .y = requested.y };
    return placement;
}

PopupPlacement clamp_to_work_area(PopupPlacement placement, const WindowRect& work_area)
{
    if (work_area.width <= 0 || work_area.height <= 0)
        return placement;
    placement.width = std::min(placement.width, work_area.width);
    placement.height = std::min(placement.height, work_area.height);
    if (placement.position) {
        // 64-bit sums: a requested coordinate can be anywhere in the int range.
        const auto inside = [](int wanted, int start, int length, int size) {
            const long long last = static_cast<long long>(start) + length - size;
            return static_cast<int>(std::clamp<long long>(wanted, start, last));
        };
        placement.position->x = inside(placement.position->x, work_area.x, work_area.width, placement.width);
        placement.position->y = inside(placement.position->y, work_area.y, work_area.height, placement.height);
    }
    return placement;
}

} // namespace nimbradock::shell
