#include "shell/gtk/tray_indicator.h"

#include <libayatana-appindicator/app-indicator.h>

namespace nimbradock::shell::gtk {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr int kBusTimeoutMs = 2000;

// Whether a notification area that shows StatusNotifierItems is running: the watcher on the
// session bus, with at least one host registered with it.
std::expected<void, std::string> check_host()
{
    GError* raw_error = nullptr;
    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    GErrorPtr error(raw_error);
    if (!bus)
        return std::unexpected(
            std::string("no StatusNotifierItem host: no session bus: ") + (error ? error->message : "unknown error"));
    raw_error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus.get(), kWatcherName, kWatcherPath,
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &raw_error);
    GErrorPtr call_error(raw_error);
    if (!reply)
        return std::unexpected(std::string("no StatusNotifierItem host: ")
            + (call_error ? call_error->message : "the watcher did not answer"));
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    const bool registered
        = boxed && g_variant_is_of_type(boxed, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(boxed);
    if (boxed)
        g_variant_unref(boxed);
    g_variant_unref(reply);
    if (!registered)
        return std::unexpected(std::string("no StatusNotifierItem host: the watcher has no host registered"));
    return {};
}

} // namespace

std::expected<std::unique_ptr<TrayIndicator>, std::string> TrayIndicator::create(
    const std::filesystem::path& icon_folder, const char* icon_name, std::function<void(std::string_view)> on_item)
{
    if (auto host = check_host(); !host)
        return std::unexpected(host.error());
    AppIndicator* indicator = app_indicator_new_with_path(
        std::string(kTrayIconId).c_str(), icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_folder.c_str());
    if (!indicator)
        return std::unexpected(std::string("the StatusNotifierItem could not be made"));
    std::unique_ptr<TrayIndicator> tray(new TrayIndicator(indicator, std::move(on_item)));
    app_indicator_set_title(indicator, std::string(kTrayTooltip).c_str());
    if (auto menu = tray->set_menu({}); !menu)
        return std::unexpected(menu.error());
    if (auto hidden = tray->set_visible(false); !hidden)
        return std::unexpected(hidden.error());
    return tray;
}

TrayIndicator::TrayIndicator(AppIndicator* indicator, std::function<void(std::string_view)> on_item)
    : m_indicator(adopt(indicator))
    , m_on_item(std::move(on_item))
{
}

TrayIndicator::~TrayIndicator()
{
    // Passive takes the item out of the notification area before it goes.
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_PASSIVE);
}

std::expected<void, std::string> TrayIndicator::set_menu(const TrayMenuLabels& labels)
{
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* first = nullptr;
    for (const TrayMenuEntry& entry : tray_menu(labels)) {
        GtkWidget* item
            = entry.separator() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(entry.label.c_str());
        if (!entry.separator()) {
            // The id lives as long as the program: the entries' ids are constants.
            g_object_set_data(G_OBJECT(item), "nimbradock-id", const_cast<char*>(entry.id.data()));
            g_signal_connect(item, "activate", G_CALLBACK(on_activate), this);
            if (!first)
                first = item;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    // The indicator takes the menu; the old one goes with it.
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(menu));
    // Hosts show the menu on a click; a middle click runs the first entry.
    app_indicator_set_secondary_activate_target(m_indicator.get(), first);
    return {};
}

std::expected<void, std::string> TrayIndicator::set_visible(bool visible)
{
    app_indicator_set_status(m_indicator.get(), visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    return {};
}

void TrayIndicator::on_activate(GtkMenuItem* item, gpointer self) noexcept
{
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "nimbradock-id"));
    auto* tray = static_cast<TrayIndicator*>(self);
    if (!id || !tray->m_on_item)
        return;
    try {
        tray->m_on_item(id);
    } catch (...) {
        g_printerr("nimbradock: the tray menu's action failed\n");
    }
}

} // namespace nimbradock::shell::gtk
