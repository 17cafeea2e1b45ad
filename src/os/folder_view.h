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

// The calling thread's membership of a single-threaded COM apartment; left when it goes.
class ComApartment {
public:
    virtual ~ComApartment() = default;
};

} // namespace nimbradock::os
