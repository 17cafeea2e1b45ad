#include "window_model/desktop_icons.h"

#include <memory>
#include <vector>

#include "window_model/desktop_icon_grid.h"

namespace nimbradock::wm {
namespace {

struct DesktopIcon {
    std::unique_ptr<os::FolderItem> item;
    os::Rect rect;
};

// Every item whose identifier and position can be read, as a screen rectangle of one cell.
std::vector<DesktopIcon> read_icons(os::DesktopFolderView& view, int count, os::Point origin, os::Point spacing)
{
    std::vector<DesktopIcon> icons;
    for (int index = 0; index < count; ++index) {
        auto item = view.item(index);
        if (!item)
            continue;
        const auto position = view.item_position(*item);
        if (!position)
            continue;
        const std::int32_t left = position->x + origin.x;
        const std::int32_t top = position->y + origin.y;
        icons.push_back({ std::move(item), os::Rect { left, top, left + spacing.x, top + spacing.y } });
    }
    return icons;
}

} // namespace

void relocate_desktop_icons(os::DesktopFolder& folder, os::Environment& environment, os::Clock& clock,
    const os::Rect& band, const os::Rect& area, const std::stop_token& stop)
{
    if (!clock.sleep_for(kShellSettleDelay, stop))
        return;
    // Declared first so that it is left last, after every interface and item is released.
    const auto apartment = environment.enter_com_apartment();
    const auto view = folder.open_desktop_folder_view();
    if (!view)
        return;
    // With auto-arrange on, the shell places the icons itself.
    const auto flags = view->current_folder_flags();
    if (flags && (*flags & os::folder_flags::kAutoArrange) != 0)
        return;
    const auto spacing = view->spacing();
    if (!spacing || spacing->x < 1 || spacing->y < 1)
        return;
    const os::Point origin = folder.virtual_screen_origin();
    const auto count = view->item_count();
    if (!count)
        return;

    const std::vector<DesktopIcon> icons = read_icons(*view, *count, origin, *spacing);
    std::vector<os::Rect> rects;
    rects.reserve(icons.size());
    for (const DesktopIcon& icon : icons)
        rects.push_back(icon.rect);
    for (const IconMove& move : plan_icon_moves(rects, band, area, spacing->x, spacing->y)) {
        const os::Point position { move.cell.left - origin.x, move.cell.top - origin.y };
        view->select_and_position_item(*icons[move.icon].item, position, os::svsi::kPositionItem);
    }
}

} // namespace nimbradock::wm
