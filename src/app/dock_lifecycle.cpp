#include "app/dock_lifecycle.h"

#include "browser_auth/browser_sign_in.h"
#include "dock/app_bar.h"
#include "dock/dock_startup.h"

namespace nimbradock {

DockLifecycle::DockLifecycle(AppContext& app)
    : m_app(app)
{
    app.hooks.before_dock_shown = [this](os::WindowHandle window) { place_dock_at_startup(m_app.dock, window); };
    app.hooks.after_dock_shown = [this] {
        if (!m_watcher)
            m_watcher = start_window_watcher(m_app);
    };
    app.hooks.dock_scale_changed = [this] { on_dock_scale_changed(m_app.dock); };
    app.hooks.way_out = [this] {
        m_watcher.reset();
        end_dock_work(m_app);
    };
}

DockLifecycle::~DockLifecycle()
{
    m_app.hooks = ShellHooks {};
    m_watcher.reset();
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
