#pragma once
// The tray on Linux: a StatusNotifierItem (through libayatana-appindicator) that the desktop's
// notification area shows. It exists only where a StatusNotifierItem host is running; elsewhere
// creating it fails and set_tray_mode answers "tray not available".

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "app/tray.h"
#include "shell/gtk/gobject_ptr.h"

typedef struct _AppIndicator AppIndicator;

namespace nimbradock::shell::gtk {

class TrayIndicator final : public TrayIcon {
public:
    // The icon is `icon_name` in the folder `icon_folder`; `on_item` gets the id of the menu item
    // the user chose. Main thread.
    static std::expected<std::unique_ptr<TrayIndicator>, std::string> create(
        const std::filesystem::path& icon_folder, const char* icon_name, std::function<void(std::string_view)> on_item);
    ~TrayIndicator() override;
    TrayIndicator(const TrayIndicator&) = delete;
    TrayIndicator& operator=(const TrayIndicator&) = delete;

    std::expected<void, std::string> set_menu(const TrayMenuLabels& labels) override;
    std::expected<void, std::string> set_visible(bool visible) override;

private:
    TrayIndicator(AppIndicator* indicator, std::function<void(std::string_view)> on_item);
    static void on_activate(GtkMenuItem* item, gpointer self) noexcept;

    GObjectPtr<AppIndicator> m_indicator;
    std::function<void(std::string_view)> m_on_item;
};

} // namespace nimbradock::shell::gtk
