#include "session/dock_session.h"

#include <exception>
#include <ostream>

#include "app/command_bindings.h"

namespace nimbradock::session {
namespace {

std::string_view change_name(os::DesktopChange change)
{
    switch (change) {
    case os::DesktopChange::DisplayChanged:
        return "display";
    case os::DesktopChange::WorkAreaChanged:
        return "work-area";
    case os::DesktopChange::TaskbarRestarted:
        return "taskbar-restarted";
    case os::DesktopChange::Resumed:
        return "resumed";
    }
    return "unknown";
}

} // namespace

DockSession::DockSession(os::Desktop& desktop, EventEmitter& events, Updates updates, std::ostream& log)
    : m_log(log)
    , m_context(desktop, events, *m_executor)
    , m_dispatcher(*m_executor)
    , m_lifecycle(m_context)
{
    bind_all_commands(m_dispatcher, m_context);
    desktop.set_change_listener([&events](os::DesktopChange change) {
        events.emit(kDesktopChangedEvent, Json { { "change", change_name(change) } });
    });
    if (updates == Updates::Offered) {
        m_updater.emplace(events, shell::make_build_updater());
        shell::bind_updater_commands(m_dispatcher, *m_updater);
    }
}

DockSession::~DockSession()
{
    end();
    m_context.desktop.set_change_listener({});
    // Worker commands may still use the context, the shell's window and its transport: they end
    // here, while all of those are still there.
    m_executor.reset();
    m_context.dock.window_control = nullptr;
}

void DockSession::bind_shell(DockWindowControl& window, shell::ShellFacilities& facilities)
{
    shell::bind_shell_commands(m_dispatcher, window, facilities);
    m_context.dock.window_control = &window;
}

void run_guarded(std::ostream& log, const char* what, const std::function<void()>& step) noexcept
{
    try {
        try {
            step();
        } catch (const std::exception& error) {
            log << "nimbradock: " << what << " failed: " << error.what() << std::endl;
        } catch (...) {
            log << "nimbradock: " << what << " failed" << std::endl;
        }
    } catch (...) {
        // The log itself failed; there is nowhere left to say so.
    }
}

void DockSession::window_ready(os::WindowHandle window) noexcept
{
    run_guarded(m_log, "placing the dock", [&] { m_lifecycle.before_dock_shown(window); });
}

void DockSession::shown() noexcept
{
    run_guarded(m_log, "starting the window watcher", [&] { m_lifecycle.after_dock_shown(); });
}

void DockSession::scale_changed() noexcept
{
    run_guarded(m_log, "placing the dock at the new scale", [&] { m_lifecycle.dock_scale_changed(); });
}

void DockSession::end() noexcept
{
    run_guarded(m_log, "ending the dock's work", [&] { m_lifecycle.way_out(); });
}

} // namespace nimbradock::session
