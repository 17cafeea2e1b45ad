#pragma once
// The shell's own facilities, reached by the page through the command channel under names with
// the "shell:" prefix: the dock window's show/hide/focus/minimise/position/size/always-on-top/
// click-through, the monitors, the desktop kind, the program version, opening an address in the
// system browser, exit and restart, and the updater. They start on the main thread; the updater's
// answer later from a thread of their own. Everything without the prefix belongs to the command
// table.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/dispatcher.h"

namespace nimbradock::shell {

class ShellUpdater;

inline constexpr std::string_view kShellCommandPrefix = "shell:";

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

// What the toolkit provides. Positions and sizes are physical pixels.
class ShellFacilities {
public:
    virtual ~ShellFacilities() = default;
    virtual void show_dock() = 0;
    virtual void hide_dock() = 0;
    virtual void focus_dock() = 0;
    virtual void minimize_dock() = 0;
    virtual bool is_dock_minimized() = 0;
    virtual void set_dock_position(int x, int y) = 0;
    virtual void set_dock_size(int width, int height) = 0;
    virtual void set_dock_always_on_top(bool always_on_top) = 0;
    virtual void set_dock_ignore_cursor_events(bool ignore) = 0;
    virtual std::vector<MonitorInfo> monitors() = 0;
    virtual std::string desktop_kind() = 0;
    // `url` is what openable_url (shell/web_address.h) made of the page's address.
    virtual std::expected<void, std::string> open_in_browser(const std::string& url) = 0;
    // Ends the run loop; the process exits with `code` once the shell has shut down.
    virtual void exit(int code) = 0;
    // Starts a new instance with the same arguments, then ends this one with code 0.
    virtual std::expected<void, std::string> relaunch() = 0;
    // The updater facility; none in a shell that has not got one (its commands then fail).
    virtual ShellUpdater* updater() { return nullptr; }
};

bool is_shell_command(std::string_view name);

// Runs one "shell:" command and hands `reply` its result: before returning, or later from another
// thread for the updater's commands. Unknown names get the shell's unknown-command failure.
void run_shell_command(std::string_view name, const Json& args, ShellFacilities& facilities, Dispatcher::Reply reply);

// The same, waiting for the result (tests, and callers that may wait).
CommandResult run_shell_command(std::string_view name, const Json& args, ShellFacilities& facilities);

} // namespace nimbradock::shell
