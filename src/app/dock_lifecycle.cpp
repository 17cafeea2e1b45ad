#include "lib/dock_lifecycle.h"

#include "lib/dock_startup.h"

namespace nimbradock {

DockLifecycle::DockLifecycle(AppContext& app) : m_app(app)
{
    install_dock_placement_hooks(app);
    app.hooks.after_dock_shown = [this] {
        if (!m_watcher)
            m_watcher = start_window_watcher(m_app);
    };
}

DockLifecycle::~DockLifecycle()
{
    m_app.hooks = ShellHooks{};
    m_watcher.reset();
}

}  // namespace nimbradock
