#pragma once
// The shell's view of the desktop folder: its icons, their positions and the grid they sit on,
// moved exactly as if the user had dragged them.

#include <cstdint>
#include <memory>
#include <optional>

#include "os/types.h"
#include "os/window_manipulation.h"

namespace nimbradock::os {

// IFolderView2::GetCurrentFolderFlags bits.
namespace folder_flags {
inline constexpr std::uint32_t kAutoArrange = 0x1;
} // namespace folder_flags

// IFolderView::SelectAndPositionItems flags.
namespace svsi {
inline constexpr std::uint32_t kPositionItem = 0x80;
} // namespace svsi

// One item of the view: its identifier list, freed when the FolderItem goes.
class FolderItem {
public:
    virtual ~FolderItem() = default;
};

// The desktop's folder view, released when it goes. Call it only on the thread that opened it.
class DesktopFolderView {
public:
    virtual ~DesktopFolderView() = default;
    // IFolderView2::GetCurrentFolderFlags; nothing when the view has no IFolderView2 or the call
    // fails.
    virtual std::optional<std::uint32_t> current_folder_flags() = 0;
    // IFolderView::GetSpacing: the grid cell size; nothing on failure.
    virtual std::optional<Point> spacing() = 0;
    // IFolderView::ItemCount(SVGIO_ALLVIEW); nothing on failure.
    virtual std::optional<int> item_count() = 0;
    // IFolderView::Item; nullptr on failure.
    virtual std::unique_ptr<FolderItem> item(int index) = 0;
    // IFolderView::GetItemPosition, relative to the virtual screen; nothing on failure.
    virtual std::optional<Point> item_position(const FolderItem& item) = 0;
    // IFolderView::SelectAndPositionItems with this one item.
    virtual bool select_and_position_item(const FolderItem& item, Point position, std::uint32_t flags) = 0;
};

// The desktop's icon view as a role: its folder view and the origin its positions are relative
// to. Open the view with the thread's COM apartment entered (Environment::enter_com_apartment).
class DesktopFolder {
public:
    virtual ~DesktopFolder() = default;
    // The desktop's folder view: IShellWindows::FindWindowSW for the desktop, then its top-level
    // browser's active shell view as IFolderView. nullptr when any step fails.
    virtual std::unique_ptr<DesktopFolderView> open_desktop_folder_view() = 0;
    // GetSystemMetrics(SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN): the virtual screen's top-left
    // corner, which folder view positions are relative to.
    virtual Point virtual_screen_origin() = 0;
};

} // namespace nimbradock::os
