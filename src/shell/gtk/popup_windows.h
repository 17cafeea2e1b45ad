#pragma once
// The new-window policy: a page's request for a new window for an https address becomes a popup
// window of ours, inside the work area of its monitor; any other request is denied. A popup
// shares the opener's web process, storage and user content, so the opener's script can talk to
// it; what keeps a popup away from the native commands is the bridge key (page_channel.h).
// Popups of popups follow the same policy.

#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/popup_policy.h"

namespace nimbradock::shell::gtk {

class PopupWindows {
public:
    // Watches `opener` for new-window requests for as long as it lives.
    void attach(WebKitWebView* opener);

    // Popups report here when they open, and denied requests with their address (diagnostics,
    // self-test).
    struct Observer {
        virtual ~Observer() = default;
        virtual void popup_shown(const std::string& label, GtkWindow* window) = 0;
        virtual void popup_denied(std::string_view uri) = 0;
    };
    void set_observer(Observer* observer) { m_observer = observer; }

private:
    static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer self) noexcept;
    GtkWidget* create_popup(WebKitWebView* opener, WebKitNavigationAction* action);

    PopupCounter m_counter;
    Observer* m_observer = nullptr;
};

} // namespace nimbradock::shell::gtk
