#include "shell/serve/serve_facilities.h"

#include "os/io/open_url.h"

namespace nimbradock::shell::serve {

std::vector<MonitorInfo> ServeFacilities::monitors()
{
    const os::sim::SimWorld world = m_desktop.snapshot();
    const double scale = world.system_dpi > 0 ? static_cast<double>(world.system_dpi) / os::kBaseDpi : 1.0;
    std::vector<MonitorInfo> list;
    list.reserve(world.monitors.size());
    for (const os::sim::SimMonitor& monitor : world.monitors) {
        list.push_back(MonitorInfo { .name = std::nullopt,
            .x = monitor.rect.left,
            .y = monitor.rect.top,
            .width = monitor.rect.width(),
            .height = monitor.rect.height(),
            .scale_factor = scale });
    }
    return list;
}

std::expected<void, std::string> ServeFacilities::open_in_browser(const std::string& url)
{
    return os::io::open_url(url);
}

std::expected<void, std::string> ServeFacilities::relaunch()
{
    return std::unexpected(std::string("serve does not restart itself; start it again"));
}

} // namespace nimbradock::shell::serve
