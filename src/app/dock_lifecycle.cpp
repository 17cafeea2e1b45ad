#include "app/dock_lifecycle.h"

#include "browser_auth/browser_sign_in.h"
#include "dock/app_bar.h"
#include "dock/dock_startup.h"

namespace nimbradock {

DockLifecycle::DockLifecycle(AppContext& app)
    : m_app(app)
{
}

DockLifecycle::~DockLifecycle()
{
    m_watcher.reset();
}

void DockLifecycle::before_dock_shown(os::WindowHandle window)
{
    place_dock_at_startup(m_app.dock, window);
}

void DockLifecycle::after_dock_shown()
{
    if (!m_watcher)
        m_watcher = start_window_watcher(m_app);
}

void DockLifecycle::dock_scale_changed()
{
    on_dock_scale_changed(m_app.dock);
}

void DockLifecycle::way_out()
{
    m_watcher.reset();
    end_dock_work(m_app);
}

void end_dock_work(AppContext& app)
{
    // The attempt's waiter sits on the blocking pool until the sign-in ends: end it now, or the
    // pool's join would wait out the attempt's whole life.
    browser_auth::cancel_browser_google_auth();
    // Launches waiting for their program's window stop waiting.
    app.apps.stop.request_stop();
    release_app_bar(app.dock);
}

} // namespace nimbradock
