#include "dock/desktop_icon_job.h"

#include "window_model/desktop_icons.h"

namespace nimbradock {
namespace {

// Clears the job flag on every way out of the job.
class JobFlagClearer {
public:
    explicit JobFlagClearer(std::atomic<bool>& flag)
        : m_flag(flag)
    {
    }
    ~JobFlagClearer() { m_flag.store(false); }
    JobFlagClearer(const JobFlagClearer&) = delete;
    JobFlagClearer& operator=(const JobFlagClearer&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace

void start_desktop_icon_job(DockContext& dock, const os::Rect& band, const os::Rect& area)
{
    if (dock.state.desktop_icon_job.exchange(true))
        return;
    const bool started = dock.background.spawn([&dock, band, area](const std::stop_token& stop) {
        JobFlagClearer clearer(dock.state.desktop_icon_job);
        wm::relocate_desktop_icons(dock.desktop.folder, dock.desktop.environment, dock.desktop.clock, band, area, stop);
    });
    if (!started)
        dock.state.desktop_icon_job.store(false);
}

} // namespace nimbradock
