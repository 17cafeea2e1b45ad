// The simulated shell's app-bar registry: registrations, the strips they reserve (which shrink
// the work area after the world's delay) and the taskbar's own state.

#include <algorithm>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

// Ends the window's current strips when the shell gets round to it.
void end_strips(SimWorld& world, WindowHandle window, TimePoint when)
{
    for (SimReservedStrip& strip : world.reserved_strips) {
        if (strip.window == window && (!strip.until || *strip.until > when))
            strip.until = std::max(when, strip.from);
    }
}

} // namespace

std::uint32_t SimDesktop::app_bar_state()
{
    std::lock_guard lock(m_mutex);
    const bool auto_hide = m_world.taskbar && m_world.taskbar->auto_hide;
    return app_bar_state::kAlwaysOnTop | (auto_hide ? app_bar_state::kAutoHide : 0);
}

std::optional<TaskbarPosition> SimDesktop::taskbar_position()
{
    std::lock_guard lock(m_mutex);
    if (!m_world.taskbar || m_world.taskbar->position_fails)
        return std::nullopt;
    return TaskbarPosition { m_world.taskbar->rect, static_cast<std::uint32_t>(m_world.taskbar->edge) };
}

bool SimDesktop::app_bar_new(WindowHandle window)
{
    pass_gate(Calls::AppBarMessages);
    std::lock_guard lock(m_mutex);
    m_world.app_bar_messages.push_back({ SimAppBarCall::New, window, AppBarEdge::Top, Rect {} });
    if (!m_world.find(window) || m_world.app_bars.contains(window))
        return false;
    m_world.app_bars[window] = AppBarEdge::Top;
    return true;
}

Rect SimDesktop::app_bar_set_pos(WindowHandle window, AppBarEdge edge, const Rect& rect)
{
    pass_gate(Calls::AppBarMessages);
    std::lock_guard lock(m_mutex);
    m_world.app_bar_messages.push_back({ SimAppBarCall::SetPos, window, edge, rect });
    auto registered = m_world.app_bars.find(window);
    if (registered == m_world.app_bars.end())
        return rect;
    registered->second = edge;
    end_strips(m_world, window, m_clock.now() + m_world.app_bar_release_delay);
    m_world.reserved_strips.push_back({ window, edge, rect, m_clock.now() + m_world.app_bar_delay, std::nullopt });
    return rect;
}

void SimDesktop::app_bar_remove(WindowHandle window)
{
    pass_gate(Calls::AppBarMessages);
    std::lock_guard lock(m_mutex);
    m_world.app_bar_messages.push_back({ SimAppBarCall::Remove, window, AppBarEdge::Top, Rect {} });
    if (m_world.app_bars.erase(window) != 0)
        end_strips(m_world, window, m_clock.now() + m_world.app_bar_release_delay);
}

} // namespace nimbradock::os::sim
