// How simulated windows take moves and resizes: a minimum size they keep, moves that land a few
// pixels off and settle late, as real programs that adjust their own frame do; and the state of
// the pointer's buttons.

#include <algorithm>
#include <limits>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

Rect SimWorld::shifted(const Rect& rect, const Rect& by)
{
    return Rect { saturate(std::int64_t { rect.left } + by.left), saturate(std::int64_t { rect.top } + by.top),
        saturate(std::int64_t { rect.right } + by.right), saturate(std::int64_t { rect.bottom } + by.bottom) };
}

Rect SimWorld::held_to_min_size(const SimWindow& window, const Rect& asked)
{
    Rect wanted = asked;
    if (window.min_size) {
        wanted.right = saturate(
            std::max<std::int64_t>(wanted.right, std::int64_t { wanted.left } + std::max(window.min_size->x, 0)));
        wanted.bottom = saturate(
            std::max<std::int64_t>(wanted.bottom, std::int64_t { wanted.top } + std::max(window.min_size->y, 0)));
    }
    return wanted;
}

Rect SimWorld::land_move(SimWindow& window, const Rect& asked, TimePoint now)
{
    const Rect wanted = held_to_min_size(window, asked);
    if (window.lands_off_times <= 0)
        return wanted;
    --window.lands_off_times;
    if (window.settles_after) {
        if (!window.settling_to)
            ++pending_moves;
        window.settling_to = wanted;
        window.settle_due = now + *window.settles_after;
    }
    return shifted(wanted, window.lands_off);
}

void SimWorld::settle_moves(TimePoint now)
{
    for (std::size_t i = 0; pending_moves > 0 && i < windows.size(); ++i) {
        SimWindow& window = windows[i];
        if (!window.settling_to || now < window.settle_due)
            continue;
        // A window minimised or maximised meanwhile forgets where it was going.
        if (!window.iconic && !window.zoomed) {
            window.rect = *window.settling_to;
            window.normal_rect = *window.settling_to;
        }
        window.settling_to.reset();
        --pending_moves;
    }
}

std::uint16_t SimDesktop::async_key_state(std::int32_t virtual_key)
{
    std::lock_guard lock(m_mutex);
    constexpr std::uint16_t kDown = 0x8000;
    return virtual_key == vk::kLeftButton && m_world.pointer_down ? kDown : 0;
}

} // namespace nimbradock::os::sim
