// The GUI process on Linux: the dock window with its page over GTK and WebKitGTK, the command
// channel between them, and the ways out. Until a Linux desktop backend exists the dock works
// against a simulated desktop: the one named by --desktop, or the demo desktop built in.

#include "shell/gtk/gui_app.h"

#include <csignal>
#include <optional>
#include <ostream>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/cli.h"
#include "app/desktop_choice.h"
#include "os/sim/sim_desktop.h"
#include "session/dock_session.h"
#include "shell/gtk/app_icons.h"
#include "shell/gtk/dock_window.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_facilities.h"
#include "shell/gtk/key_grabs.h"
#include "shell/gtk/page_scripts.h"
#include "shell/gtk/sim_dock_window.h"
#include "shell/gtk/trace_log.h"
#include "shell/gtk/tray_indicator.h"
#include "shell/gui.h"
#include "shell/page_assets.h"
#include "shell/page_origin.h"
#include "shell/window_table.h"

namespace nimbradock::shell::gtk {
namespace {

struct GuiOptions {
    std::string desktop;
};

std::expected<GuiOptions, std::string> parse_gui_args(const std::vector<std::string>& args)
{
    GuiOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--desktop" && i + 1 < args.size()) {
            options.desktop = args[++i];
            continue;
        }
        if (args[i] == "--desktop")
            return std::unexpected(std::string("--desktop needs a value"));
        return std::unexpected("unknown argument " + args[i]);
    }
    return options;
}

std::expected<std::unique_ptr<os::Desktop>, std::string> open_gui_desktop(const std::string& choice)
{
    if (!choice.empty()) {
        auto desktop = open_desktop(choice);
        // Behind the dock window a simulated desktop runs in real time: its watcher really waits.
        if (desktop)
            if (auto* sim = dynamic_cast<os::sim::SimDesktop*>(desktop->get()))
                sim->sim_clock().follow_real_time();
        return desktop;
    }
    auto scenario = nlohmann::json::parse(demo_scenario_text(), nullptr, false, true);
    if (scenario.is_discarded())
        return std::unexpected(std::string("the built-in demo desktop is not valid JSON"));
    auto world = os::sim::parse_scenario(scenario);
    if (!world)
        return std::unexpected("the built-in demo desktop: " + world.error());
    auto sim = std::make_unique<os::sim::SimDesktop>(std::move(*world));
    sim->sim_clock().follow_real_time();
    return sim;
}

GObjectPtr<WebKitWebContext> make_web_context(DockProbe* probe)
{
    // The page's local storage (its settings and layouts) lives here and survives restarts.
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), "nimbradock", nullptr));
    GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), "nimbradock", nullptr));
    auto data = adopt(webkit_website_data_manager_new(
        "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
    auto context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    ExtraHost extra;
    if (probe)
        extra = [probe](std::string_view host, std::string_view path) { return probe->page(host, path); };
    register_page_scheme(context.get(), std::move(extra));
    return context;
}

class GuiApp final : private TrayQuit {
public:
    GuiApp(std::unique_ptr<os::Desktop> desktop, std::vector<std::string> args, std::string bridge_key,
        DockProbe* probe, std::ostream& err)
        : m_desktop(std::move(desktop))
        , m_bridge_key(std::move(bridge_key))
        , m_probe(probe)
        , m_scripts(std::make_shared<PageScripts>())
        , m_emitter(m_scripts)
        , m_facilities(std::move(args), [this](int code) { quit(code); })
        , m_session(*m_desktop, m_emitter, session::Updates::Offered, err)
    {
    }

    int run(std::ostream& err);

private:
    void quit(int code);
    // The tray's "Quit": the reservation goes, then the run loop ends and the shell cleans up.
    void quit() override;
    static gboolean on_stop_signal(gpointer self) noexcept;
    void create_tray(std::ostream& err);
    void create_key_grabs(std::ostream& err);

    std::unique_ptr<os::Desktop> m_desktop;
    std::unique_ptr<SimDockWindow> m_sim_dock;
    std::string m_bridge_key;
    DockProbe* m_probe;
    std::shared_ptr<PageScripts> m_scripts;
    PageEmitter m_emitter;
    GtkFacilities m_facilities;
    PopupWindows m_popups;
    TraceLog m_trace;

    GObjectPtr<WebKitWebContext> m_web_context;
    GObjectPtr<WebKitUserContentManager> m_content;
    std::unique_ptr<TrayIconFolder> m_tray_icon;
    std::unique_ptr<TrayIndicator> m_tray;
    std::unique_ptr<KeyGrabs> m_key_grabs;
    std::unique_ptr<DockWindow> m_dock;
    std::unique_ptr<DockNavigation> m_navigation;
    std::shared_ptr<PageChannel> m_channel;

    int m_exit_code = 0;
    bool m_running = false;
    bool m_quit_before_loop = false;

    // Declared last, so destroyed first: its way out and the join of its pools come while the
    // window, the page and the tray it works with are all still there.
    session::DockSession m_session;
};

void GuiApp::quit(int code)
{
    m_exit_code = code;
    if (m_running)
        gtk_main_quit();
    else
        m_quit_before_loop = true;
    m_running = false;
}

void GuiApp::quit()
{
    m_session.end();
    quit(0);
}

void GuiApp::create_tray(std::ostream& err)
{
    auto icon = TrayIconFolder::create();
    if (!icon) {
        err << "failed to create tray icon: " << icon.error() << std::endl;
        return;
    }
    auto tray = TrayIndicator::create((*icon)->folder(), TrayIconFolder::kIconName,
        [this](std::string_view id) { on_tray_menu_item(id, m_session.context().dock.window_control, *this); });
    if (!tray) {
        // The dock goes on without a tray; set_tray_mode then says so.
        err << "failed to create tray icon: " << tray.error() << std::endl;
        return;
    }
    m_tray_icon = std::move(*icon);
    m_tray = std::move(*tray);
    m_session.context().tray = m_tray.get();
}

void GuiApp::create_key_grabs(std::ostream& err)
{
    auto grabs = KeyGrabs::create([this](const Shortcut& shortcut, KeyState state) {
        AppContext& app = m_session.context();
        on_shortcut(shortcut, state, { app.shortcuts, m_emitter, app.dock.window_control });
    });
    if (!grabs) {
        err << "nimbradock: " << grabs.error() << "; set_shortcut cannot bind shortcuts" << std::endl;
        return;
    }
    m_key_grabs = std::move(*grabs);
    m_session.context().shortcut_system = m_key_grabs.get();
}

gboolean GuiApp::on_stop_signal(gpointer self) noexcept
{
    // Interrupt or terminate: the run loop ends as after a close, with the same clean-up.
    static_cast<GuiApp*>(self)->quit(0);
    return G_SOURCE_CONTINUE;
}

int GuiApp::run(std::ostream& err)
{
    const WindowTableEntry& wanted = kWindowTable.front();
    create_key_grabs(err);
    create_tray(err);

    m_web_context = make_web_context(m_probe);
    m_content = adopt(webkit_user_content_manager_new());
    m_dock = std::make_unique<DockWindow>(wanted, m_web_context.get(), m_content.get(), m_session, [this] {
        m_scripts->detach();
        quit(m_exit_code);
    });
    m_session.bind_shell(*m_dock, m_facilities);
    m_scripts->attach(m_dock->view());
    m_navigation = std::make_unique<DockNavigation>(m_facilities);
    m_navigation->attach(m_dock->view());
    m_channel = std::make_shared<PageChannel>(m_session.dispatcher(), m_scripts, m_bridge_key);
    m_channel->install(m_content.get());
    m_popups.attach(m_dock->view());

    if (trace_requested() || m_probe) {
        m_channel->add_observer(&m_trace);
        m_trace.watch_loads(m_dock->view());
    }
    if (m_probe)
        m_probe->attach(
            { m_web_context.get(), m_dock->view(), m_channel->key(), m_emitter, *m_channel, m_popups, *m_navigation });

    // On a simulated desktop the dock window stands in its world, where the placement acts.
    if (auto* sim = dynamic_cast<os::sim::SimDesktop*>(m_desktop.get()))
        m_sim_dock = std::make_unique<SimDockWindow>(*sim, *m_dock);
    m_session.window_ready(m_sim_dock ? m_sim_dock->handle() : os::kNoWindow);
    m_dock->load(page_url(wanted.page));
    m_dock->show();
    if (m_sim_dock)
        m_sim_dock->shown();
    m_session.shown();

    const guint interrupt = g_unix_signal_add(SIGINT, on_stop_signal, this);
    const guint terminate = g_unix_signal_add(SIGTERM, on_stop_signal, this);
    if (!m_quit_before_loop) {
        m_running = true;
        gtk_main();
    }
    g_source_remove(interrupt);
    g_source_remove(terminate);

    // The run loop has ended, whichever way: the dock's work ends (again, if a close already
    // ended it), nothing reaches the page any more, and the session's pools are joined when it
    // goes, first of the members.
    m_session.end();
    m_scripts->detach();
    if (m_probe)
        m_probe->detach();
    return m_exit_code;
}

} // namespace

int run_gtk_dock(const std::vector<std::string>& args, std::ostream& err, DockProbe* probe)
{
    auto options = parse_gui_args(args);
    if (!options) {
        err << "nimbradock: " << options.error() << "\n" << usage_text();
        return kExitUsage;
    }
    auto desktop = open_gui_desktop(options->desktop);
    if (!desktop) {
        err << "nimbradock: " << desktop.error() << "\n";
        return kExitUsage;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        err << "nimbradock: cannot open the display (is DISPLAY set?)\n";
        return kExitCommandFailed;
    }
    auto bridge_key = make_bridge_key();
    if (!bridge_key) {
        err << "nimbradock: cannot make the page channel's key: " << bridge_key.error() << "\n";
        return kExitCommandFailed;
    }
    g_set_application_name("NimbraDock");
    set_default_window_icons();
    GuiApp app(std::move(*desktop), args, std::move(*bridge_key), probe, err);
    return app.run(err);
}

} // namespace nimbradock::shell::gtk

namespace nimbradock {

int run_gui(const std::vector<std::string>& args, std::ostream& err)
{
    return shell::gtk::run_gtk_dock(args, err, nullptr);
}

} // namespace nimbradock
