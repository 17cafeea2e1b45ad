#include "shell/popup_policy.h"

namespace nimbradock::shell {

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

} // namespace nimbradock::shell
