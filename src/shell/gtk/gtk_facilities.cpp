#include "shell/gtk/gtk_facilities.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <spawn.h>
#include <sys/types.h>

#include "os/io/release_files.h"
#include "os/io/system_error_text.h"

extern char** environ;

namespace nimbradock::shell::gtk {
namespace {

struct RegionDestroy {
    void operator()(cairo_region_t* region) const noexcept { cairo_region_destroy(region); }
};

void reap_child(GPid, gint, gpointer) noexcept
{
}

// Starts `argv[0]` (searched on PATH) with `argv` and reaps it from the run loop when it ends.
std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& word : argv)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    if (error != 0)
        return std::unexpected("cannot start " + argv[0] + ": " + os::io::system_error_text(error));
    g_child_watch_add(pid, reap_child, nullptr);
    return {};
}

} // namespace

GtkFacilities::GtkFacilities(DockWindow& dock, std::string desktop_kind, std::vector<std::string> args,
    std::function<void(int)> quit, ShellUpdater& updater)
    : m_dock(dock)
    , m_desktop_kind(std::move(desktop_kind))
    , m_args(std::move(args))
    , m_quit(std::move(quit))
    , m_updater(updater)
    , m_program(os::io::running_program())
{
}

int GtkFacilities::scale() const
{
    return m_dock.window() ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_dock.window()))) : 1;
}

void GtkFacilities::show_dock()
{
    if (m_dock.window())
        gtk_widget_show(GTK_WIDGET(m_dock.window()));
}

void GtkFacilities::hide_dock()
{
    if (m_dock.window())
        gtk_widget_hide(GTK_WIDGET(m_dock.window()));
}

void GtkFacilities::focus_dock()
{
    if (m_dock.window())
        gtk_window_present(m_dock.window());
}

void GtkFacilities::minimize_dock()
{
    m_dock.minimize_dock_window();
}

bool GtkFacilities::is_dock_minimized()
{
    GdkWindow* window = m_dock.window() ? gtk_widget_get_window(GTK_WIDGET(m_dock.window())) : nullptr;
    return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void GtkFacilities::set_dock_position(int x, int y)
{
    if (m_dock.window())
        gtk_window_move(m_dock.window(), x / scale(), y / scale());
}

void GtkFacilities::set_dock_size(int width, int height)
{
    if (m_dock.window())
        gtk_window_resize(m_dock.window(), std::max(1, width / scale()), std::max(1, height / scale()));
}

void GtkFacilities::set_dock_always_on_top(bool always_on_top)
{
    if (m_dock.window())
        gtk_window_set_keep_above(m_dock.window(), always_on_top ? TRUE : FALSE);
}

void GtkFacilities::set_dock_ignore_cursor_events(bool ignore)
{
    if (!m_dock.window())
        return;
    GtkWidget* widget = GTK_WIDGET(m_dock.window());
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window)
        return;
    // An empty input shape lets every click through to what lies below; none restores the default.
    std::unique_ptr<cairo_region_t, RegionDestroy> empty(ignore ? cairo_region_create() : nullptr);
    gdk_window_input_shape_combine_region(window, empty.get(), 0, 0);
}

std::vector<MonitorInfo> GtkFacilities::monitors()
{
    std::vector<MonitorInfo> list;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return list;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (!monitor)
            continue;
        GdkRectangle area {};
        gdk_monitor_get_geometry(monitor, &area);
        const int factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
        const char* model = gdk_monitor_get_model(monitor);
        list.push_back(MonitorInfo { .name = model ? std::optional<std::string>(model) : std::nullopt,
            .x = area.x * factor,
            .y = area.y * factor,
            .width = area.width * factor,
            .height = area.height * factor,
            .scale_factor = static_cast<double>(factor) });
    }
    return list;
}

std::expected<void, std::string> GtkFacilities::open_in_browser(const std::string& url)
{
    // The address is one argument of its own: nothing in it is read as an option or by a shell.
    return spawn_detached({ "xdg-open", url });
}

std::expected<void, std::string> GtkFacilities::relaunch()
{
    if (!m_program)
        return std::unexpected("cannot restart: " + m_program.error());
    std::vector<std::string> argv { m_program->string() };
    argv.insert(argv.end(), m_args.begin(), m_args.end());
    if (auto started = spawn_detached(argv); !started)
        return started;
    m_quit(0);
    return {};
}

} // namespace nimbradock::shell::gtk
