#include "shell/gtk/dock_window.h"

#include <string>

namespace nimbradock::shell::gtk {
namespace {

void make_transparent(GtkWidget* window, WebKitWebView* view)
{
    // An RGBA visual lets the compositor blend the window; without one (no compositing) the
    // transparent parts show black, which is all X can do.
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
        gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    const GdkRGBA clear { 0.0, 0.0, 0.0, 0.0 };
    webkit_web_view_set_background_color(view, &clear);
}

void call_hook(const std::function<void()>& hook, const char* what) noexcept
{
    if (!hook)
        return;
    try {
        hook();
    } catch (const std::exception& error) {
        g_printerr("nimbradock: %s failed: %s\n", what, error.what());
    } catch (...) {
        g_printerr("nimbradock: %s failed\n", what);
    }
}

} // namespace

DockWindow::DockWindow(const WindowTableEntry& wanted, WebKitWebContext* context, WebKitUserContentManager* manager,
    ShellHooks& hooks, std::function<void()> on_gone)
    : m_hooks(hooks)
    , m_on_gone(std::move(on_gone))
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    m_window = GTK_WINDOW(window);
    const std::string title(wanted.title);
    const std::string label(wanted.label);
    gtk_window_set_title(m_window, title.c_str());
    gtk_window_set_role(m_window, label.c_str());
    gtk_window_set_decorated(m_window, wanted.decorated ? TRUE : FALSE);
    gtk_window_set_default_size(m_window, wanted.width, wanted.height);

    m_view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
    if (wanted.transparent)
        make_transparent(window, m_view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_view));

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
}

DockWindow::~DockWindow()
{
    if (!m_window)
        return;
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(GTK_WIDGET(m_window));
}

void DockWindow::load(const std::string& url)
{
    if (m_view)
        webkit_web_view_load_uri(m_view, url.c_str());
}

void DockWindow::show()
{
    if (m_window)
        gtk_widget_show(GTK_WIDGET(m_window));
}

void DockWindow::close_dock_window()
{
    if (m_window)
        gtk_window_close(m_window);
}

void DockWindow::minimize_dock_window()
{
    if (m_window)
        gtk_window_iconify(m_window);
}

namespace {

std::unexpected<std::string> window_gone()
{
    return std::unexpected(std::string("the dock window is gone"));
}

} // namespace

std::expected<bool, std::string> DockWindow::is_dock_window_visible()
{
    if (!m_window)
        return window_gone();
    return gtk_widget_get_visible(GTK_WIDGET(m_window)) != FALSE;
}

std::expected<bool, std::string> DockWindow::is_dock_window_minimized()
{
    if (!m_window)
        return window_gone();
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

std::expected<void, std::string> DockWindow::show_dock_window()
{
    if (!m_window)
        return window_gone();
    gtk_widget_show(GTK_WIDGET(m_window));
    return {};
}

std::expected<void, std::string> DockWindow::restore_dock_window()
{
    if (!m_window)
        return window_gone();
    gtk_window_deiconify(m_window);
    return {};
}

std::expected<void, std::string> DockWindow::focus_dock_window()
{
    if (!m_window)
        return window_gone();
    gtk_window_present(m_window);
    return {};
}

std::expected<void, std::string> DockWindow::set_dock_taskbar_button(TaskbarButton button)
{
    if (!m_window)
        return window_gone();
    gtk_window_set_skip_taskbar_hint(m_window, button == TaskbarButton::Removed ? TRUE : FALSE);
    return {};
}

void DockWindow::take_way_out() noexcept
{
    call_hook(m_hooks.way_out, "ending the dock's work");
}

gboolean DockWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept
{
    // Close requested: the reservation goes first; the close itself goes ahead.
    static_cast<DockWindow*>(self)->take_way_out();
    return FALSE;
}

void DockWindow::on_destroy(GtkWidget*, gpointer self) noexcept
{
    auto* dock = static_cast<DockWindow*>(self);
    dock->take_way_out();
    dock->m_window = nullptr;
    dock->m_view = nullptr;
    call_hook(dock->m_on_gone, "ending after the dock window closed");
}

void DockWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) noexcept
{
    call_hook(static_cast<DockWindow*>(self)->m_hooks.dock_scale_changed, "placing the dock at the new scale");
}

} // namespace nimbradock::shell::gtk
