#pragma once
// The dock on Linux: GTK + WebKitGTK around the core. `run_gui` (shell/gui.h) runs it as the
// program does; a test probe (tests/shell) runs the same dock with a probe attached, which can add
// pages of another origin and watch the channel and the popups, but changes nothing about what
// the channel accepts.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "channel/event_emitter.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/dock_navigation.h"
#include "shell/gtk/page_channel.h"
#include "shell/gtk/popup_windows.h"

namespace nimbradock::shell::gtk {

// What a probe reaches of the running dock.
struct DockProbeAccess {
    WebKitWebContext* web_context;
    WebKitWebView* dock_view;
    const std::string& bridge_key;
    EventEmitter& events;
    PageChannel& channel;
    PopupWindows& popups;
    DockNavigation& navigation;
};

class DockProbe {
public:
    virtual ~DockProbe() = default;
    // Pages served at nimbradock://HOST/ for hosts other than the dock's own; nothing for unknown.
    virtual std::optional<ServedFile> page(std::string_view host, std::string_view path) = 0;
    // The dock window, its page channel and the popup policy exist; the page is about to load.
    virtual void attach(const DockProbeAccess& dock) = 0;
    // The run loop has ended; nothing the probe was given is used after this.
    virtual void detach() = 0;
};

// Starts the dock and runs it until a way out; the process exit code.
int run_gtk_dock(const std::vector<std::string>& args, std::ostream& err, DockProbe* probe);

} // namespace nimbradock::shell::gtk
