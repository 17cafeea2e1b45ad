#include "dock/app_bar.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "dock/app_bar_list.h"
#include "dock/desktop_icon_job.h"
#include "dock/dock_geometry.h"
#include "dock/dock_refit.h"
#include "dock/work_area_wait.h"

namespace nimbradock {
namespace {

// The area left to desktop icons along a bottom or right dock is never thinner than this.
constexpr std::int32_t kMinIconAreaHeight = 200;
constexpr std::int32_t kMinIconAreaWidth = 320;

std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The strip of `thickness` along `edge` of the monitor, starting at `start` (edge_coordinate).
os::Rect requested_strip(os::Rect monitor, DockPosition edge, std::int32_t start, std::int32_t thickness)
{
    switch (edge) {
    case DockPosition::Top:
        monitor.top = start;
        monitor.bottom = saturate(std::int64_t { start } + thickness);
        break;
    case DockPosition::Bottom:
        monitor.bottom = start;
        monitor.top = saturate(std::int64_t { start } - thickness);
        break;
    case DockPosition::Left:
        monitor.left = start;
        monitor.right = saturate(std::int64_t { start } + thickness);
        break;
    case DockPosition::Right:
        monitor.right = start;
        monitor.left = saturate(std::int64_t { start } - thickness);
        break;
    }
    return monitor;
}

// Where desktop icons may go once the strip is reserved: the work area with the dock's side
// moved out to the screen edge, less the strip itself, and never a sliver.
os::Rect icon_area(const DockRoles& desktop, const os::MonitorInfo& info, DockPosition edge, std::int32_t thickness)
{
    os::Rect area = extend_to_edge(desktop.monitors, info.work, info.monitor, edge);
    switch (edge) {
    case DockPosition::Top:
        area.top = saturate(std::int64_t { area.top } + thickness);
        break;
    case DockPosition::Bottom:
        area.bottom = saturate(
            std::max(std::int64_t { area.top } + kMinIconAreaHeight, std::int64_t { area.bottom } - thickness));
        break;
    case DockPosition::Left:
        area.left = saturate(std::int64_t { area.left } + thickness);
        break;
    case DockPosition::Right:
        area.right = saturate(
            std::max(std::int64_t { area.left } + kMinIconAreaWidth, std::int64_t { area.right } - thickness));
        break;
    }
    return area;
}

// Removes the current reservation and waits until the shell has given the strip back.
void remove_reservation(DockContext& dock)
{
    const auto record = dock.state.app_bar.take();
    if (!record)
        return;
    dock.desktop.monitors.app_bar_remove(record->window);
    edit_app_bar_list(dock.desktop, dock.state.app_bar_list,
        [&](std::vector<os::WindowHandle>& listed) { std::erase(listed, record->window); });
    wait_for_work_area(dock.desktop, record->monitor,
        [&](const os::Rect& work) { return strip_released(work, record->edge, record->rect); });
}

// Registers `window` as an app bar, first dropping the listed reservations of windows that no
// longer exist (left behind by a run that ended abnormally).
void register_app_bar(DockContext& dock, os::WindowHandle window)
{
    std::vector<os::WindowHandle> gone;
    edit_app_bar_list(dock.desktop, dock.state.app_bar_list, [&](std::vector<os::WindowHandle>& listed) {
        std::vector<os::WindowHandle> kept;
        for (os::WindowHandle entry : listed) {
            if (entry == window)
                continue;
            if (dock.desktop.queries.is_window(entry))
                kept.push_back(entry);
            else
                gone.push_back(entry);
        }
        kept.push_back(window);
        listed = std::move(kept);
    });
    // The shell is told outside the list's lock: it may take its time to answer.
    for (os::WindowHandle entry : gone)
        dock.desktop.monitors.app_bar_remove(entry);
    dock.desktop.monitors.app_bar_new(window);
}

void process_request(DockContext& dock, const AppBarRequest& request)
{
    DockState& state = dock.state;
    const DockRoles& desktop = dock.desktop;
    if (!state.app_bar_enabled.load() || !desktop.queries.is_window(request.window))
        return;
    const os::MonitorHandle monitor = desktop.monitors.monitor_from_window(request.window);
    const auto info = monitor != os::kNoMonitor ? desktop.monitors.monitor_info(monitor) : std::nullopt;
    if (!info)
        return;

    const auto previous = state.app_bar.get();
    if (previous && previous->window == request.window && previous->edge == request.edge && previous->monitor == monitor
        && previous->thickness == request.thickness)
        return;
    if (previous && previous->window != request.window)
        remove_reservation(dock);
    if (!state.app_bar.has_value())
        register_app_bar(dock, request.window);

    const std::int32_t start = edge_coordinate(desktop.monitors, info->monitor, request.edge);
    const os::Rect wanted = requested_strip(info->monitor, request.edge, start, request.thickness);
    const os::Rect reserved = desktop.monitors.app_bar_set_pos(request.window, app_bar_edge(request.edge), wanted);
    state.app_bar.set(AppBarRecord { request.window, monitor, reserved, request.thickness, request.edge });

    // Moving to another edge of the same monitor: the old strip must be free again as well.
    const bool moved_edge = previous && previous->window == request.window && previous->monitor == monitor
        && previous->edge != request.edge;
    wait_for_work_area(desktop, monitor, [&](const os::Rect& work) {
        return strip_taken(work, request.edge, reserved)
            && (!moved_edge || strip_released(work, previous->edge, previous->rect));
    });

    if (!state.app_bar_enabled.load()) {
        remove_reservation(dock);
        return;
    }
    refit_dock_window(dock);
    schedule_dock_refits(dock);

    if (const auto now = desktop.monitors.monitor_info(monitor))
        start_desktop_icon_job(dock, reserved, icon_area(desktop, *now, request.edge, request.thickness));
}

} // namespace

void request_app_bar(DockContext& dock, os::WindowHandle window, DockPosition position, std::int32_t thickness)
{
    DockState& state = dock.state;
    if (!state.app_bar_enabled.load() || window == os::kNoWindow)
        return;
    state.pending_app_bar.set(AppBarRequest { window, position, thickness });
    for (;;) {
        std::unique_lock worker(state.app_bar_worker, std::try_to_lock);
        if (!worker.owns_lock())
            return; // the thread that holds it will take this request
        while (const auto request = state.pending_app_bar.take())
            process_request(dock, *request);
        worker.unlock();
        // A request stored between the last take and the unlock found the lock still held.
        if (!state.pending_app_bar.has_value())
            return;
    }
}

void release_app_bar(DockContext& dock)
{
    dock.state.app_bar_enabled.store(false);
    // Taken when free so that no request starts meanwhile, but a busy worker does not stop the
    // release: the worker checks the enabled flag again after its wait.
    std::unique_lock worker(dock.state.app_bar_worker, std::try_to_lock);
    remove_reservation(dock);
}

} // namespace nimbradock
