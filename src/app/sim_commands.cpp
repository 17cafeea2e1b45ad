#include "app/sim_commands.h"

namespace nimbradock {

CommandResult drag_window(const Args& args, os::sim::SimDesktop& desktop)
{
    const os::WindowHandle window = args.handle("hwnd");
    if (auto dragged = desktop.drag_by_user(window, args.rect("by")); !dragged)
        return std::unexpected(dragged.error());
    const std::optional<os::Rect> now = desktop.window_rect(window);
    if (!now)
        return std::unexpected("window " + std::to_string(window) + " was dragged but its rectangle cannot be read");
    return Json::array({ now->left, now->top, now->right, now->bottom });
}

void bind_sim_commands(Dispatcher& dispatcher, os::sim::SimDesktop& desktop)
{
    dispatcher.bind("sim:drag_window", drag_window, desktop);
}

} // namespace nimbradock
