#include "shell/serve/user_drags.h"

namespace nimbradock::shell::serve {

CommandResult drag_window(const Json& args, os::sim::SimDesktop& desktop)
{
    auto decoded = decode_args(kDragWindowCommand, { { "hwnd", ArgType::Handle }, { "by", ArgType::Rect } }, args);
    if (!decoded)
        return std::unexpected(decoded.error());
    const os::WindowHandle window = decoded->handle("hwnd");
    if (auto dragged = desktop.drag_by_user(window, decoded->rect("by")); !dragged)
        return std::unexpected(dragged.error());
    const std::optional<os::Rect> now = desktop.window_rect(window);
    if (!now)
        return std::unexpected("window " + std::to_string(window) + " was dragged but its rectangle cannot be read");
    return Json::array({ now->left, now->top, now->right, now->bottom });
}

} // namespace nimbradock::shell::serve
