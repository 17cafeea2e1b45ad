// The simulated monitors: which one a window is on, their work areas as the taskbar and the
// reserved app-bar strips leave them, and DPI.

#include <algorithm>
#include <cstdlib>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

std::int64_t overlap_area(const Rect& a, const Rect& b)
{
    const std::int64_t width = std::int64_t { std::min(a.right, b.right) } - std::max(a.left, b.left);
    const std::int64_t height = std::int64_t { std::min(a.bottom, b.bottom) } - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Distance along one axis from the span [low, high) to the span [other_low, other_high).
std::int64_t gap(std::int32_t low, std::int32_t high, std::int32_t other_low, std::int32_t other_high)
{
    if (high <= other_low)
        return std::int64_t { other_low } - high;
    if (other_high <= low)
        return std::int64_t { low } - other_high;
    return 0;
}

std::int64_t distance(const Rect& a, const Rect& b)
{
    return gap(a.left, a.right, b.left, b.right) + gap(a.top, a.bottom, b.top, b.bottom);
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Moves the work area's side along `edge` inwards so that it no longer covers `strip`.
void cut_strip(Rect& work, AppBarEdge edge, const Rect& strip)
{
    switch (edge) {
    case AppBarEdge::Top:
        work.top = std::max(work.top, strip.bottom);
        break;
    case AppBarEdge::Bottom:
        work.bottom = std::min(work.bottom, strip.top);
        break;
    case AppBarEdge::Left:
        work.left = std::max(work.left, strip.right);
        break;
    case AppBarEdge::Right:
        work.right = std::min(work.right, strip.left);
        break;
    }
}

} // namespace

const SimMonitor* SimWorld::find_monitor(MonitorHandle handle) const
{
    auto found = std::ranges::find(monitors, handle, &SimMonitor::handle);
    return found == monitors.end() ? nullptr : &*found;
}

const SimMonitor* SimWorld::monitor_of(const SimWindow& window) const
{
    if (monitors.empty())
        return nullptr;
    if (!window.rect) {
        auto primary = std::ranges::find(monitors, true, &SimMonitor::primary);
        return primary == monitors.end() ? &monitors.front() : &*primary;
    }
    const SimMonitor* best = &monitors.front();
    for (const SimMonitor& monitor : monitors) {
        const std::int64_t area = overlap_area(monitor.rect, *window.rect);
        const std::int64_t best_area = overlap_area(best->rect, *window.rect);
        if (area > best_area
            || (area == 0 && best_area == 0
                && distance(monitor.rect, *window.rect) < distance(best->rect, *window.rect)))
            best = &monitor;
    }
    return best;
}

Rect SimWorld::work_area(const SimMonitor& monitor, TimePoint now) const
{
    Rect work = monitor.rect;
    if (monitor.work)
        work = *monitor.work;
    else if (taskbar && !taskbar->auto_hide && overlaps(taskbar->rect, monitor.rect))
        cut_strip(work, taskbar->edge, taskbar->rect);
    if (!app_bars_shrink_work_area)
        return work;
    for (const SimReservedStrip& strip : reserved_strips) {
        const bool active = strip.from <= now && (!strip.until || now < *strip.until);
        if (active && overlaps(strip.rect, monitor.rect))
            cut_strip(work, strip.edge, strip.rect);
    }
    return work;
}

MonitorHandle SimDesktop::monitor_from_window(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    const SimWindow* found = m_world.find(window);
    const SimMonitor* monitor = found ? m_world.monitor_of(*found) : nullptr;
    return monitor ? monitor->handle : kNoMonitor;
}

std::optional<MonitorInfo> SimDesktop::monitor_info(MonitorHandle handle)
{
    ++m_monitor_info_reads;
    std::lock_guard lock(m_mutex);
    const SimMonitor* monitor = m_world.find_monitor(handle);
    if (!monitor || monitor->info_fails)
        return std::nullopt;
    return MonitorInfo { monitor->rect, m_world.work_area(*monitor, m_clock.now()), monitor->primary };
}

std::optional<Rect> SimDesktop::primary_work_area()
{
    std::lock_guard lock(m_mutex);
    auto primary = std::ranges::find(m_world.monitors, true, &SimMonitor::primary);
    if (m_world.work_area_query_fails || primary == m_world.monitors.end())
        return std::nullopt;
    return m_world.work_area(*primary, m_clock.now());
}

std::uint32_t SimDesktop::window_dpi(WindowHandle window)
{
    return with_window(window, std::uint32_t { 0 }, [](const SimWindow& w) { return w.dpi; });
}

std::uint32_t SimDesktop::system_dpi()
{
    std::lock_guard lock(m_mutex);
    return m_world.system_dpi;
}

SimDesktop::SimScreen SimDesktop::screen_now() const
{
    SimScreen screen;
    const TimePoint now = m_clock.now();
    for (const SimMonitor& monitor : m_world.monitors) {
        screen.handles.push_back(monitor.handle);
        screen.rects.push_back(monitor.rect);
        screen.work_areas.push_back(m_world.work_area(monitor, now));
        if (monitor.primary)
            screen.primary = monitor.handle;
    }
    screen.system_dpi = m_world.system_dpi;
    return screen;
}

SimDesktop::ScreenChanges SimDesktop::compare_screens(const SimScreen& before, const SimScreen& after)
{
    ScreenChanges changes;
    changes.display = before.handles != after.handles || before.rects != after.rects || before.primary != after.primary
        || before.system_dpi != after.system_dpi;
    changes.work_area = before.work_areas != after.work_areas;
    return changes;
}

} // namespace nimbradock::os::sim
