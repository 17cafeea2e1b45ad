#include "tiling/verification.h"

#include <ranges>

namespace nimbradock::tiling {
namespace {

std::vector<std::size_t> misplaced_now(const TilingRoles& desktop, const std::vector<PlacedSlot>& slots)
{
    return misplaced_slots(desktop, slots, measure(desktop, slots));
}

void place_again(const TilingRoles& desktop, const PlacedSlot& slot, KeepZ keep_z)
{
    if (desktop.queries.is_window(slot.window))
        place_window(desktop, slot.window, slot.rect, keep_z);
}

} // namespace

void verify_placement(
    const TilingRoles& desktop, const std::vector<PlacedSlot>& slots, Settle settle, os::TimePoint placed_at)
{
    os::Clock& clock = desktop.clock;
    const bool always = settle == Settle::Always;
    // A single window keeps its place in the Z order: it was raised by the first placement.
    const KeepZ keep_z = slots.size() == 1 ? KeepZ::Yes : KeepZ::No;

    std::vector<std::size_t> misplaced = misplaced_now(desktop, slots);
    if (always || !misplaced.empty()) {
        const os::Duration since = clock.now() - placed_at;
        if (since < kFirstSettle)
            clock.sleep_for(kFirstSettle - since);
        misplaced = misplaced_now(desktop, slots);
    }

    if (slots.size() >= 2) {
        for (const PlacedSlot& slot : std::views::reverse(slots))
            place_again(desktop, slot, KeepZ::No);
        misplaced = misplaced_now(desktop, slots);
    } else if (!misplaced.empty()) {
        place_again(desktop, slots.front(), KeepZ::Yes);
        misplaced = misplaced_now(desktop, slots);
    }

    if (misplaced.empty() && !always)
        return;
    clock.sleep_for(kSettlePause);
    misplaced = misplaced_now(desktop, slots);
    if (misplaced.empty())
        return;
    for (const std::size_t index : misplaced)
        place_again(desktop, slots[index], keep_z);
    clock.sleep_for(kSettlePause);
    for (const std::size_t index : misplaced_now(desktop, slots))
        place_again(desktop, slots[index], keep_z);
}

} // namespace nimbradock::tiling
