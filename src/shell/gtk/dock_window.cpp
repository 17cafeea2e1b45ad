#include "shell/gtk/dock_window.h"

#include <algorithm>
#include <memory>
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

struct RegionDestroy {
    void operator()(cairo_region_t* region) const noexcept { cairo_region_destroy(region); }
};

} // namespace

DockWindow::DockWindow(const WindowTableEntry& wanted, WebKitWebContext* context, WebKitUserContentManager* manager,
    session::DockSession& session, std::function<void()> on_gone)
    : m_session(session)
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

std::expected<void, std::string> DockWindow::hide_dock_window()
{
    if (!m_window)
        return window_gone();
    gtk_widget_hide(GTK_WIDGET(m_window));
    return {};
}

int DockWindow::scale() const
{
    return m_window ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window))) : 1;
}

std::expected<void, std::string> DockWindow::move_dock_window(int x, int y)
{
    if (!m_window)
        return window_gone();
    gtk_window_move(m_window, x / scale(), y / scale());
    return {};
}

std::expected<void, std::string> DockWindow::resize_dock_window(int width, int height)
{
    if (!m_window)
        return window_gone();
    gtk_window_resize(m_window, std::max(1, width / scale()), std::max(1, height / scale()));
    return {};
}

std::expected<void, std::string> DockWindow::keep_dock_window_above(bool above)
{
    if (!m_window)
        return window_gone();
    gtk_window_set_keep_above(m_window, above ? TRUE : FALSE);
    return {};
}

std::expected<void, std::string> DockWindow::let_clicks_through_dock_window(bool through)
{
    if (!m_window)
        return window_gone();
    GtkWidget* widget = GTK_WIDGET(m_window);
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window)
        return window_gone();
    // An empty input shape lets every click through to what lies below; none restores the default.
    std::unique_ptr<cairo_region_t, RegionDestroy> empty(through ? cairo_region_create() : nullptr);
    gdk_window_input_shape_combine_region(window, empty.get(), 0, 0);
    return {};
}

gboolean DockWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept
{
    // Close requested: the reservation goes first; the close itself goes ahead.
    static_cast<DockWindow*>(self)->m_session.end();
    return FALSE;
}

void DockWindow::on_destroy(GtkWidget*, gpointer self) noexcept
{
    auto* dock = static_cast<DockWindow*>(self);
    dock->m_session.end();
    dock->m_window = nullptr;
    dock->m_view = nullptr;
    if (dock->m_on_gone)
        dock->m_on_gone();
}

void DockWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) noexcept
{
    static_cast<DockWindow*>(self)->m_session.scale_changed();
}

} // namespace nimbradock::shell::gtk
