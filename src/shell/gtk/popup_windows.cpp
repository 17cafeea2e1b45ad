#include "shell/gtk/popup_windows.h"

#include "shell/web_address.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr const char* kPopupKey = "nimbradock-popup";

// What a popup's view carries until and after its window exists.
struct Popup {
    PopupWindows::Observer* observer = nullptr;
    std::string label;
    WindowRect opener;
    WindowRect opener_work_area; // the usable area of the opener's monitor
    GtkWindow* window = nullptr;
};

WindowRect to_window_rect(const GdkRectangle& area)
{
    return WindowRect { .x = area.x, .y = area.y, .width = area.width, .height = area.height };
}

// The work area of the monitor the popup asked to be on, or else of the opener's monitor.
WindowRect work_area_for(const Popup& popup, const PopupPlacement& placement)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!placement.position || !display)
        return popup.opener_work_area;
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, placement.position->x, placement.position->y);
    if (!monitor)
        return popup.opener_work_area;
    GdkRectangle area {};
    gdk_monitor_get_workarea(monitor, &area);
    return to_window_rect(area);
}

WindowRect monitor_work_area_of(WebKitWebView* view)
{
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view)));
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = window && display ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (!monitor && display)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        return {};
    GdkRectangle area {};
    gdk_monitor_get_workarea(monitor, &area);
    return to_window_rect(area);
}

WindowRect window_rect_of(WebKitWebView* view)
{
    WindowRect rect;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(toplevel))
        return rect;
    gtk_window_get_position(GTK_WINDOW(toplevel), &rect.x, &rect.y);
    gtk_window_get_size(GTK_WINDOW(toplevel), &rect.width, &rect.height);
    // WebKit reports a popup opened without features at the opener's place and size as far as
    // they lie on the opener's monitor; a dock window placed over a larger simulated desktop
    // reaches past it, so compare with the part on the monitor.
    GdkWindow* surface = gtk_widget_get_window(toplevel);
    GdkMonitor* monitor
        = surface ? gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface) : nullptr;
    if (monitor) {
        GdkRectangle area {};
        gdk_monitor_get_geometry(monitor, &area);
        const GdkRectangle window { rect.x, rect.y, rect.width, rect.height };
        GdkRectangle visible {};
        if (gdk_rectangle_intersect(&window, &area, &visible))
            rect = WindowRect { .x = visible.x, .y = visible.y, .width = visible.width, .height = visible.height };
    }
    return rect;
}

void on_ready_to_show(WebKitWebView* view, gpointer data) noexcept
{
    auto* popup = static_cast<Popup*>(data);
    if (popup->window)
        return;
    GdkRectangle geometry {};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    const PopupPlacement asked = popup_placement(to_window_rect(geometry), popup->opener);
    const PopupPlacement placement = clamp_to_work_area(asked, work_area_for(*popup, asked));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    popup->window = GTK_WINDOW(window);
    const std::string title(kPopupTitle);
    gtk_window_set_title(popup->window, title.c_str());
    gtk_window_set_role(popup->window, popup->label.c_str());
    gtk_window_set_default_size(popup->window, placement.width, placement.height);
    if (placement.position)
        gtk_window_move(popup->window, placement.position->x, placement.position->y);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    if (popup->observer)
        popup->observer->popup_shown(popup->label, popup->window);
}

void on_title(GObject* object, GParamSpec*, gpointer data) noexcept
{
    auto* popup = static_cast<Popup*>(data);
    const gchar* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
    // An empty title (the blank page before the request loads) keeps the current one.
    if (popup->window && title && *title)
        gtk_window_set_title(popup->window, title);
}

void on_close(WebKitWebView* view, gpointer) noexcept
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    gtk_widget_destroy(GTK_IS_WINDOW(toplevel) ? toplevel : GTK_WIDGET(view));
}

void free_popup(gpointer data) noexcept
{
    delete static_cast<Popup*>(data);
}

} // namespace

void PopupWindows::attach(WebKitWebView* opener)
{
    g_signal_connect(opener, "create", G_CALLBACK(on_create), this);
}

GtkWidget* PopupWindows::on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer self) noexcept
{
    try {
        return static_cast<PopupWindows*>(self)->create_popup(opener, action);
    } catch (...) {
        // Denied: the page's request fails and nothing else happens.
        return nullptr;
    }
}

GtkWidget* PopupWindows::create_popup(WebKitWebView* opener, WebKitNavigationAction* action)
{
    const gchar* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw_uri ? raw_uri : "";
    if (!popup_address_allowed(uri)) {
        // Denied like a popup that cannot be created: the page's window.open answers null.
        g_printerr(
            "nimbradock: refused a popup for %s: popups are for https addresses only\n", address_for_log(uri).c_str());
        if (m_observer)
            m_observer->popup_denied(uri);
        return nullptr;
    }
    auto* popup = new Popup { .observer = m_observer,
        .label = m_counter.next_label(),
        .opener = window_rect_of(opener),
        .opener_work_area = monitor_work_area_of(opener),
        .window = nullptr };
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
    if (!view) {
        delete popup;
        return nullptr;
    }
    g_object_set_data_full(G_OBJECT(view), kPopupKey, popup, free_popup);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), popup);
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title), popup);
    g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
    attach(view);
    return GTK_WIDGET(view);
}

} // namespace nimbradock::shell::gtk
