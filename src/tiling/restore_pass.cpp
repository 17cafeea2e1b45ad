#include "tiling/restore_pass.h"

#include <algorithm>

namespace nimbradock::tiling {
namespace {

// A minimised window that was maximised before comes back maximised unless its placement says
// otherwise: rewrite it so that it comes back normal, straight into its slot.
void restore_minimized(const TilingRoles& desktop, const PlacedSlot& slot)
{
    if (is_resizable(desktop, slot.window)) {
        const auto placement = desktop.actions.window_placement(slot.window);
        if (placement && (placement->flags & os::placement_flags::kRestoreToMaximized) != 0) {
            restore_into_rect(desktop, slot.window, slot.rect, placement);
            return;
        }
    }
    desktop.actions.show_window(slot.window, os::ShowCommand::Restore);
}

bool is_maximized_resizable(const TilingRoles& desktop, os::WindowHandle window)
{
    return desktop.queries.is_window(window) && is_resizable(desktop, window) && desktop.queries.is_zoomed(window);
}

// Waits until every slot window shows a plausible frame again; a window that closed keeps the
// wait going to its end.
void wait_for_restores(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots)
{
    for (int check = 1;; ++check) {
        const bool back = std::ranges::all_of(
            slots, [&](const PlacedSlot& slot) { return visible_bounds(desktop, slot.window).has_value(); });
        if (back || check == kRestoreChecks)
            return;
        desktop.clock.sleep_for(kRestoreCheckInterval);
    }
}

// Waits for maximised windows to become normal; some need a plain restore on top of the
// placement, which is sent once.
void wait_for_unmaximize(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots)
{
    bool restore_sent = false;
    for (int check = 0; check < kUnmaximizeChecks; ++check) {
        std::vector<os::WindowHandle> maximized;
        for (const PlacedSlot& slot : slots) {
            if (is_maximized_resizable(desktop, slot.window))
                maximized.push_back(slot.window);
        }
        if (maximized.empty())
            return;
        if (check >= kUnmaximizeRetryFrom && !restore_sent) {
            for (const os::WindowHandle window : maximized)
                desktop.actions.show_window(window, os::ShowCommand::Restore);
            restore_sent = true;
        }
        if (check + 1 < kUnmaximizeChecks)
            desktop.clock.sleep_for(kUnmaximizeCheckInterval);
    }
}

} // namespace

RestoreOutcome restore_slot_windows(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots)
{
    RestoreOutcome outcome;
    for (const PlacedSlot& slot : slots) {
        if (desktop.queries.is_iconic(slot.window)) {
            restore_minimized(desktop, slot);
            outcome.minimized = true;
        } else if (desktop.queries.is_zoomed(slot.window)) {
            if (is_resizable(desktop, slot.window))
                restore_into_rect(desktop, slot.window, slot.rect);
            else
                desktop.actions.show_window(slot.window, os::ShowCommand::Restore);
            outcome.maximized = true;
        } else {
            desktop.actions.show_window(slot.window, os::ShowCommand::ShowNoActivate);
        }
    }

    bool unmaximize = outcome.maximized;
    if (outcome.minimized) {
        wait_for_restores(desktop, slots);
        // A window that came back maximised after all still goes straight into its slot.
        for (const PlacedSlot& slot : slots) {
            if (is_maximized_resizable(desktop, slot.window)) {
                restore_into_rect(desktop, slot.window, slot.rect);
                unmaximize = true;
            }
        }
    }
    if (unmaximize)
        wait_for_unmaximize(desktop, slots);
    return outcome;
}

} // namespace nimbradock::tiling
