#include "dock/work_area_wait.h"

namespace nimbradock {

bool strip_taken(const os::Rect& work, DockPosition edge, const os::Rect& strip)
{
    switch (edge) {
    case DockPosition::Top:
        return work.top >= strip.bottom - 1;
    case DockPosition::Bottom:
        return work.bottom <= strip.top + 1;
    case DockPosition::Left:
        return work.left >= strip.right - 1;
    case DockPosition::Right:
        return work.right <= strip.left + 1;
    }
    return true;
}

bool strip_released(const os::Rect& work, DockPosition edge, const os::Rect& strip)
{
    switch (edge) {
    case DockPosition::Top:
        return work.top < strip.bottom - 1;
    case DockPosition::Bottom:
        return work.bottom > strip.top + 1;
    case DockPosition::Left:
        return work.left < strip.right - 1;
    case DockPosition::Right:
        return work.right > strip.left + 1;
    }
    return true;
}

void wait_for_work_area(
    const DockRoles& desktop, os::MonitorHandle monitor, const std::function<bool(const os::Rect&)>& settled)
{
    for (int attempt = 1; attempt <= kWorkAreaAttempts; ++attempt) {
        const auto info = desktop.monitors.monitor_info(monitor);
        if (!info || settled(info->work))
            return;
        if (attempt < kWorkAreaAttempts)
            desktop.clock.sleep_for(kWorkAreaPause);
    }
}

} // namespace nimbradock
