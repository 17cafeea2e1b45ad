#pragma once
// Putting windows into slots of the area the dock leaves free: each window is brought out of the
// minimised or maximised state, moved so that its visible frame fills its slot, checked and
// corrected, and the windows are stacked as asked. Thumbnails of other windows are taken on a
// thread of their own meanwhile. The tiling commands and program launching use it.

#include <cstdint>
#include <optional>
#include <vector>

#include "channel/command_types.h"
#include "os/types.h"
#include "tiling/tiling_context.h"
#include "window_model/capture.h"

namespace nimbradock::tiling {

struct TileRequest {
    // The dock window, whose monitor and edge the tiling area is cut from and which is collapsed
    // to its bar; 0: the primary work area, and no dock to collapse.
    os::WindowHandle dock_window = os::kNoWindow;
    // Windows and their slots as fractions of the tiling area; the first slot's window ends in
    // the foreground. Handles of 0 or less, and windows that are gone, are skipped.
    std::vector<TileSlot> slots;
    // The bar thickness in logical pixels for this tiling; the stored bar height or width when
    // not given.
    std::optional<std::int32_t> thickness;
    // The dock's edge, stored as the dock position; the stored position when not given.
    std::optional<DockPosition> position;
    // Windows to minimise once the slots are filled (slot windows are left alone).
    std::vector<os::WindowHandle> minimize;
    // Windows to take thumbnails of while the slot windows move (slot windows are left out).
    std::vector<os::WindowHandle> capture;
    // Slot windows front to back; with fewer than two of them the stacking is left as it is.
    std::vector<os::WindowHandle> z_order;
};

struct TileResult {
    // Every window of a valid slot was restored and placed.
    bool ok = false;
    // Thumbnails of the windows of `capture` that could be taken; none when the tiling failed.
    wm::Thumbnails thumbnails;
};

// {"ok": ..., "thumbnails": {"<handle>": "data:image/jpeg;base64,...", ...}}
Json to_json(const TileResult& result);

// Tiles the windows of `request`. Waits on the desktop's clock; returns once the windows are
// placed, verified and stacked, and the thumbnail thread has ended.
TileResult tile_windows(TilingContext& tiling, const TileRequest& request);

} // namespace nimbradock::tiling
