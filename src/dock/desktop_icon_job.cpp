#include "lib/desktop_icon_job.h"

#include "windows_manager/desktop_icons.h"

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

void start_desktop_icon_job(AppContext& app, const os::Rect& band, const os::Rect& area)
{
    if (app.dock.desktop_icon_job.exchange(true))
        return;
    const bool started = app.background.spawn([&app, band, area](std::stop_token) {
        JobFlagClearer clearer(app.dock.desktop_icon_job);
        wm::relocate_desktop_icons(app.desktop, band, area);
    });
    if (!started)
        app.dock.desktop_icon_job.store(false);
}

} // namespace nimbradock
