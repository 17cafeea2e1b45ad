#pragma once
// One dock session: everything a dock process runs behind its page, built and taken down in one
// written order, whichever shell hosts the page. The shells (GTK, Win32, serve) supply a window
// (or none), a page transport and a run loop, and report the window's life here.
//
// Order of building: the pools, the application context, the dispatcher with every
// command of the core bound, the dock's life around its window, the updater facility. A shell
// then binds its own rows (bind_shell). Teardown runs the other way: the way out (end), the pools
// joined, then each member in reverse order of declaration.

#include <functional>
#include <iosfwd>
#include <optional>

#include "app/app_context.h"
#include "app/dock_lifecycle.h"
#include "channel/dispatcher.h"
#include "channel/executor.h"
#include "shell/shell_commands.h"
#include "shell/shell_updater.h"

namespace nimbradock::session {

// Runs one step the shell reported; what it throws is written to `log` as "nimbradock: WHAT
// failed: REASON" and goes no further, so the shell's run loop never sees it.
void run_guarded(std::ostream& log, const char* what, const std::function<void()>& step) noexcept;

// The page hears every change of the desktop as a whole as this event, {"change": "display" |
// "work-area" | "taskbar-restarted" | "resumed"}, on whatever thread the desktop noticed it.
inline constexpr std::string_view kDesktopChangedEvent = "os-desktop-changed";

// Whether the session offers the self-update to its page (the dock windows do; serve does not).
enum class Updates { Offered, None };

class DockSession {
public:
    // `desktop` is what the dock works on and `events` carries the session's events to the page;
    // both must outlive the session. Failures of the steps the shell reports are written to `log`
    // and never stop the shell.
    DockSession(os::Desktop& desktop, EventEmitter& events, Updates updates, std::ostream& log);
    // Listens to the desktop's changes from now on and tells the page of each.
    // Ends the session (end()), stops listening, joins the pools, then takes down the rest.
    ~DockSession();
    DockSession(const DockSession&) = delete;
    DockSession& operator=(const DockSession&) = delete;

    // The shell's rows, over its dock window and facilities, which must outlive the session's
    // pools; the window becomes the one the dock commands act on. Once, before the run loop.
    void bind_shell(DockWindowControl& window, shell::ShellFacilities& facilities);

    // What the shell reports, on the main thread; none of them throws.
    // The dock window exists and is about to be shown (kNoWindow for a shell without one).
    void window_ready(os::WindowHandle window) noexcept;
    // The window is shown: background work starts.
    void shown() noexcept;
    // The window's scale factor changed.
    void scale_changed() noexcept;
    // Every way out (a close, the end of the run loop, the tray's Quit, a stop signal): the dock's
    // work ends and its reservation goes. Repeatable: later calls find nothing left to end.
    void end() noexcept;

    os::Desktop& desktop() { return m_context.desktop; }
    AppContext& context() { return m_context; }
    Dispatcher& dispatcher() { return m_dispatcher; }

private:
    std::ostream& m_log;
    std::optional<Executor> m_executor { std::in_place };
    AppContext m_context;
    Dispatcher m_dispatcher;
    DockLifecycle m_lifecycle;
    std::optional<shell::ShellUpdater> m_updater;
};

} // namespace nimbradock::session
