#pragma once
// The bodies of the command table's shell rows ("shell:" names): the dock window's show, hide,
// focus, minimise, position, size, always-on-top and click-through; the monitors; opening an
// address in the system browser; exit and restart; and the updater. The shell that owns a dock
// window binds them at start-up; where no shell did, the dispatcher answers what is missing.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "channel/dispatcher.h"
#include "dock/dock_context.h"

namespace nimbradock::shell {

class ShellUpdater;

// One monitor in physical pixels.
struct MonitorInfo {
    std::optional<std::string> name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale_factor = 1.0;
};

Json to_json(const MonitorInfo& monitor);

// What the toolkit provides besides the dock window. Positions and sizes are physical pixels.
class ShellFacilities {
public:
    virtual ~ShellFacilities() = default;
    virtual std::vector<MonitorInfo> monitors() = 0;
    // `url` is what openable_url (shell/web_address.h) made of the page's address.
    virtual std::expected<void, std::string> open_in_browser(const std::string& url) = 0;
    // Ends the run loop; the process exits with `code` once the shell has shut down.
    virtual void exit(int code) = 0;
    // Starts a new instance with the same arguments, then ends this one with code 0.
    virtual std::expected<void, std::string> relaunch() = 0;
};

// The dock window's rows and the shell's facility rows; both must outlive the dispatcher's use.
void bind_shell_commands(Dispatcher& dispatcher, DockWindowControl& window, ShellFacilities& facilities);

// "shell:updater_check" and "shell:updater_install" over the updater facility.
void bind_updater_commands(Dispatcher& dispatcher, ShellUpdater& updater);

} // namespace nimbradock::shell
