#include "tiling/tile_windows.h"

#include <algorithm>
#include <ranges>
#include <string>

#include "dock/dock_placement.h"
#include "tiling/restore_pass.h"
#include "tiling/tiling_area.h"
#include "tiling/verification.h"
#include "tiling/window_placing.h"
#include "window_model/window_operations.h"

namespace nimbradock::tiling {
namespace {

// Thumbnails taken on a thread of their own while the slot windows move. When no thread can be
// started the tiling goes on without pictures. The thread is joined on every way out.
class ThumbnailThread {
public:
    ThumbnailThread(TilingContext& tiling, std::vector<os::WindowHandle> windows)
    {
        if (windows.empty())
            return;
        m_thread = tiling.start_thread([this, &capture = tiling.windows.capture, windows = std::move(windows)] {
            try {
                m_thumbnails = capture.capture_thumbnails(windows);
            } catch (...) {
                // A picture is never worth the tiling: it simply goes without.
                m_thumbnails.clear();
            }
        });
    }
    ThumbnailThread(const ThumbnailThread&) = delete;
    ThumbnailThread& operator=(const ThumbnailThread&) = delete;
    ~ThumbnailThread() { join(); }

    // Waits for the thread and hands over its pictures.
    wm::Thumbnails take()
    {
        join();
        return std::move(m_thumbnails);
    }

private:
    void join()
    {
        if (m_thread && m_thread->joinable())
            m_thread->join();
    }

    wm::Thumbnails m_thumbnails;
    std::optional<std::jthread> m_thread;
};

bool contains(const std::vector<os::WindowHandle>& windows, os::WindowHandle window)
{
    return std::ranges::find(windows, window) != windows.end();
}

bool is_slot_window(const std::vector<PlacedSlot>& slots, os::WindowHandle window)
{
    return std::ranges::find(slots, window, &PlacedSlot::window) != slots.end();
}

// The slots whose handle names a window, in order.
std::vector<TileSlot> valid_slots(const TilingRoles& desktop, const std::vector<TileSlot>& slots)
{
    std::vector<TileSlot> valid;
    for (const TileSlot& slot : slots) {
        if (slot.hwnd >= 1 && desktop.queries.is_window(slot.hwnd))
            valid.push_back(slot);
    }
    return valid;
}

// The dock back to its bar: strip region, topmost, not covered, along `position`.
void collapse_dock(
    TilingContext& tiling, os::WindowHandle dock_window, DockPosition position, std::optional<std::int32_t> thickness)
{
    if (dock_window == os::kNoWindow)
        return;
    tiling.dock.state.update([position](DockPlacement& p) {
        p.covered = false;
        p.fullscreen_target = os::kNoWindow;
        p.position = position;
    });
    apply_dock_placement(
        tiling.dock, dock_window, position, thickness, DockRegion::Strip, Activation::Keep, Topmost::Yes);
}

// The first placement: every slot window that still exists. False when a move failed for a
// window that is still there.
bool place_slot_windows(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots)
{
    for (const PlacedSlot& slot : slots) {
        if (!desktop.queries.is_window(slot.window))
            continue;
        if (!place_window(desktop, slot.window, slot.rect, KeepZ::No) && desktop.queries.is_window(slot.window))
            return false;
    }
    return true;
}

void minimize_others(
    TilingContext& tiling, const std::vector<os::WindowHandle>& windows, const std::vector<PlacedSlot>& slots)
{
    const TilingRoles& desktop = tiling.desktop;
    for (const os::WindowHandle window : windows) {
        if (window >= 1 && !is_slot_window(slots, window) && desktop.queries.is_window(window)
            && !desktop.queries.is_iconic(window))
            wm::minimize_app_window(tiling.windows.discovery, desktop.actions, window);
    }
}

// Raises the slot windows named in `z_order` so that they stack in that order, the first in
// front and in the foreground. Fewer than two of them leave the stacking as the placement did.
void stack_windows(
    const TilingRoles& desktop, const std::vector<os::WindowHandle>& z_order, const std::vector<PlacedSlot>& slots)
{
    std::vector<os::WindowHandle> stack;
    for (const os::WindowHandle window : z_order) {
        if (is_slot_window(slots, window) && !contains(stack, window) && desktop.queries.is_window(window))
            stack.push_back(window);
    }
    if (stack.size() < 2)
        return;
    constexpr std::uint32_t kRaise = os::swp::kNoSize | os::swp::kNoMove | os::swp::kNoActivate;
    for (const os::WindowHandle window : std::views::reverse(stack))
        desktop.actions.set_window_pos(window, os::insert_after::kTop, os::Rect {}, kRaise);
    wm::force_foreground(desktop.queries, desktop.actions, stack.front());
}

} // namespace

Json to_json(const TileResult& result)
{
    Json thumbnails = Json::object();
    for (const auto& [window, url] : result.thumbnails)
        thumbnails[std::to_string(window)] = url;
    return { { "ok", result.ok }, { "thumbnails", thumbnails } };
}

TileResult tile_windows(TilingContext& tiling, const TileRequest& request)
{
    const TilingRoles& desktop = tiling.desktop;
    DockContext& dock = tiling.dock;
    const DockPosition position = dock.state
                                      .update([&](DockPlacement& p) {
                                          if (request.position)
                                              p.position = *request.position;
                                      })
                                      .position;

    const std::vector<TileSlot> valid = valid_slots(desktop, request.slots);
    if (valid.empty())
        return {};
    // A dock that is not elevated cannot move an elevated program's windows: touch none of them.
    for (const TileSlot& slot : valid) {
        if (wm::window_behind_elevation_barrier(tiling.windows.discovery, slot.hwnd)) {
            collapse_dock(tiling, request.dock_window, position, request.thickness);
            return {};
        }
    }

    const std::vector<os::WindowHandle> placed = take_over_windows(tiling, valid);

    std::vector<os::WindowHandle> to_capture;
    for (const os::WindowHandle window : request.capture) {
        if (window >= 1 && !contains(placed, window))
            to_capture.push_back(window);
    }
    ThumbnailThread thumbnails(tiling, std::move(to_capture));

    collapse_dock(tiling, request.dock_window, position, request.thickness);
    const TilingArea area = tiling_area(desktop, dock.state, request.dock_window, request.thickness, position);
    std::vector<PlacedSlot> slots;
    slots.reserve(valid.size());
    for (const TileSlot& slot : valid)
        slots.push_back({ slot.hwnd, slot_rect(area, slot) });

    const RestoreOutcome restored = restore_slot_windows(desktop, slots);
    const bool still_minimized
        = std::ranges::any_of(slots, [&](const PlacedSlot& slot) { return desktop.queries.is_iconic(slot.window); });
    if (still_minimized || !place_slot_windows(desktop, slots))
        return {};

    const os::TimePoint placed_at = desktop.clock.now();
    if (desktop.queries.is_window(slots.front().window))
        wm::force_foreground(desktop.queries, desktop.actions, slots.front().window);
    collapse_dock(tiling, request.dock_window, position, request.thickness);
    TileResult result { true, thumbnails.take() };

    minimize_others(tiling, request.minimize, slots);
    const bool settle = restored.minimized || restored.maximized || slots.size() >= 2;
    verify_placement(desktop, slots, settle ? Settle::Always : Settle::IfMisplaced, placed_at);
    stack_windows(desktop, request.z_order, slots);
    return result;
}

} // namespace nimbradock::tiling
