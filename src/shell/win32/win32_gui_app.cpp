// The GUI process on Windows: the dock window with its WebView2 page, the command channel between
// them, and the ways out, in the start-up order every shell follows:
//   configuration (start-up thread) -> facilities -> hooks and command handler -> the shell
//   (WebView2's loader) -> setup: tray, dock window with its webview, first placement, show,
//   watcher -> run loop -> way out.
// The webview itself comes up asynchronously once the dock window exists; when it cannot (no
// WebView2 runtime, no environment), start-up stops with a message naming the failure, the way
// out runs (the reservation goes) and the exit code is kExitStartFailed.

#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>

#include "app/cli.h"
#include "os/native_desktop.h"
#include "os/win32/handle_cast.h"
#include "os/win32/win32_desktop.h"
#include "session/dock_session.h"
#include "shell/gui.h"
#include "shell/page_origin.h"
#include "shell/win32/dock_host_window.h"
#include "shell/win32/dock_webview.h"
#include "shell/win32/startup.h"
#include "shell/win32/tray_and_hot_keys.h"
#include "shell/win32/win32_facilities.h"
#include "shell/window_table.h"

namespace nimbradock::shell::win32 {
namespace {

// The exit code when start-up stops (no webview runtime, no window).
constexpr int kExitStartFailed = 1;

// COM in a single-threaded apartment on the main thread, as WebView2 requires.
class ComApartment {
public:
    ComApartment()
        : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))
    {
    }
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

MainThreadQueue* g_stop_queue = nullptr;
std::function<void()>* g_stop = nullptr;

BOOL WINAPI on_console_stop(DWORD) noexcept
{
    // Ctrl+C or Ctrl+Break in the console of nimbradock.com: the run loop ends as after a close,
    // with the same clean-up.
    if (g_stop_queue && g_stop)
        g_stop_queue->post(*g_stop);
    return TRUE;
}

class Win32GuiApp final : private TrayQuit {
public:
    Win32GuiApp(std::unique_ptr<os::Desktop> desktop, ShellConfig config, WebView2Loader loader)
        : m_desktop(std::move(desktop))
        , m_config(std::move(config))
        , m_loader(std::move(loader))
        , m_page(std::make_shared<DockWebView>(m_queue, m_popups))
        , m_emitter(m_page)
        , m_facilities([this](int code) { quit(code); })
        , m_session(*m_desktop, m_emitter, session::Updates::Offered, std::cerr)
    {
    }

    int run();

private:
    void quit(int code);
    // The tray's "Quit": the reservation goes, then the run loop ends and the shell cleans up
    // (the tray icon and the windows go with it); the exit code is 0.
    void quit() override;
    void start_failed(const std::string& reason);

    std::unique_ptr<os::Desktop> m_desktop;
    ShellConfig m_config;
    WebView2Loader m_loader;
    MainThreadQueue m_queue;
    PopupWindows m_popups;
    std::shared_ptr<DockWebView> m_page;
    DockPageEmitter m_emitter;
    Win32Facilities m_facilities;
    std::unique_ptr<DockHostWindow> m_dock;
    std::unique_ptr<TrayAndHotKeys> m_tray_and_hot_keys;

    int m_exit_code = kExitOk;
    bool m_quitting = false;

    // Declared last, so destroyed first: its way out and the join of its pools come while the
    // window, the page and the tray it works with are all still there.
    session::DockSession m_session;
};

void Win32GuiApp::quit(int code)
{
    if (m_quitting)
        return;
    m_quitting = true;
    m_exit_code = code;
    // With the window still there, its close runs the way out and then ends the loop.
    if (m_dock && m_dock->window())
        DestroyWindow(m_dock->window());
    else
        PostQuitMessage(code);
}

void Win32GuiApp::quit()
{
    m_session.end();
    quit(kExitOk);
}

void Win32GuiApp::start_failed(const std::string& reason)
{
    report_startup_failure(reason);
    quit(kExitStartFailed);
}

int Win32GuiApp::run()
{
    const WindowTableEntry& wanted = kWindowTable.front();
    if (!m_queue.ready()) {
        report_startup_failure("cannot create the main thread's message window");
        return kExitStartFailed;
    }

    // Setup a: the tray, hidden, with the program's icon, and the global shortcuts' registration;
    // the dock goes on without either when the system refuses them.
    TrayQuit& tray_quit = *this; // a private base: converted here, where it is accessible
    m_tray_and_hot_keys = std::make_unique<TrayAndHotKeys>(
        m_session.context(), m_emitter, tray_quit, app_icon(SM_CXSMICON, SM_CYSMICON), std::cerr);

    // Setup b: the dock window, then its webview with the new-window policy attached.
    auto dock = DockHostWindow::create(wanted, m_session,
        DockWindowEvents {
            .resized = [this] { m_page->fit(m_dock->window()); },
            .focused = [this] { m_page->focus(); },
            .gone = [this] { PostQuitMessage(m_exit_code); },
            .other_message =
                [this](UINT message, WPARAM wparam) {
                    if (auto* desktop = dynamic_cast<os::win32::Win32Desktop*>(m_desktop.get()))
                        desktop->notify_message(message, wparam);
                },
        });
    if (!dock) {
        report_startup_failure(dock.error());
        return kExitStartFailed;
    }
    m_dock = std::move(*dock);
    m_session.bind_shell(*m_dock, m_facilities);
    m_page->connect(m_session.dispatcher());
    if (auto runtime = m_loader.runtime_version(); !runtime) {
        // Known before anything is asked of the runtime; the window exists, so the way out is
        // the ordinary one.
        m_queue.post([this, reason = runtime.error()] { start_failed(reason); });
    } else {
        m_page->start(DockWebView::Start { .window = m_dock->window(),
                          .loader = &m_loader,
                          .user_data_folder = m_config.user_data_folder,
                          .page = page_url(wanted.page) },
            [this](const std::string& reason) { start_failed(reason); });
    }

    // Setup c, d, e: the first placement, the window shown, the watcher started.
    m_session.window_ready(os::win32::to_window_handle(m_dock->window()));
    m_dock->show();
    m_session.shown();

    std::function<void()> stop = [this] { quit(kExitOk); };
    g_stop_queue = &m_queue;
    g_stop = &stop;
    SetConsoleCtrlHandler(on_console_stop, TRUE);

    MSG message {};
    while (true) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    SetConsoleCtrlHandler(on_console_stop, FALSE);
    g_stop_queue = nullptr;
    g_stop = nullptr;

    // The run loop has ended, whichever way: the dock's work ends (again, if a close already
    // ended it) and nothing reaches the page any more; the session's pools are joined when it
    // goes, first of the members, then the tray and the window go.
    m_session.end();
    m_queue.close();
    m_page->close();
    m_popups.close_all();
    return m_exit_code;
}

} // namespace
} // namespace nimbradock::shell::win32

namespace nimbradock {

int run_gui(const std::vector<std::string>& args, std::ostream& err)
{
    using namespace shell::win32;
    if (!args.empty()) {
        // Started from a shortcut or Explorer nobody reads standard error: the box says it too.
        err << usage_text();
        report_startup_failure("unknown argument " + args.front());
        return kExitUsage;
    }
    auto config = build_shell_config();
    if (!config) {
        report_startup_failure(config.error());
        return kExitStartFailed;
    }
    ComApartment com;
    if (FAILED(com.result())) {
        report_startup_failure("COM cannot be started: " + hresult_text(com.result()));
        return kExitStartFailed;
    }
    auto loader = WebView2Loader::load(config->program_folder);
    if (!loader) {
        report_startup_failure(loader.error());
        return kExitStartFailed;
    }
    auto desktop = os::make_native_desktop();
    if (!desktop) {
        report_startup_failure("this build has no desktop backend");
        return kExitStartFailed;
    }
    Win32GuiApp app(std::move(desktop), std::move(*config), std::move(*loader));
    return app.run();
}

} // namespace nimbradock
