#include "shell/shell_commands.h"

#include <chrono>

#include "shell/shell_updater.h"
#include "shell/web_address.h"

namespace nimbradock::shell {

Json to_json(const MonitorInfo& monitor)
{
    Json json = Json::object();
    json["name"] = monitor.name ? Json(*monitor.name) : Json(nullptr);
    json["position"] = { { "x", monitor.x }, { "y", monitor.y } };
    json["size"] = { { "width", monitor.width }, { "height", monitor.height } };
    json["scale_factor"] = monitor.scale_factor;
    return json;
}

namespace {

CommandResult done(const std::expected<void, std::string>& step)
{
    if (!step)
        return std::unexpected(step.error());
    return Json(nullptr);
}

CommandResult resize(const Args& args, DockWindowControl& window)
{
    for (std::string_view key : { "width", "height" }) {
        if (args.integer(key) <= 0)
            return std::unexpected(argument_error("shell:window_set_size", key, "must be positive"));
    }
    return done(window.resize_dock_window(args.integer("width"), args.integer("height")));
}

CommandResult open_url(const Args& args, ShellFacilities& shell)
{
    auto url = openable_url(args.text("url"));
    if (!url)
        return std::unexpected("shell:open_url: " + url.error());
    return done(shell.open_in_browser(*url));
}

void bind_window_commands(Dispatcher& dispatcher, DockWindowControl& window)
{
    dispatcher.bind("shell:window_show", [&window](const Args&) -> CommandResult {
        // A minimised window comes back as it was, then shows without taking the focus.
        if (auto restored = window.restore_dock_window(); !restored)
            return std::unexpected(restored.error());
        return done(window.show_dock_window());
    });
    dispatcher.bind("shell:window_hide", [&window](const Args&) { return done(window.hide_dock_window()); });
    dispatcher.bind("shell:window_focus", [&window](const Args&) -> CommandResult {
        // A request, not a promise: the system may keep another window in front, and the page
        // goes on either way.
        (void)window.focus_dock_window();
        return Json(nullptr);
    });
    dispatcher.bind("shell:window_minimize", [&window](const Args&) -> CommandResult {
        window.minimize_dock_window();
        return Json(nullptr);
    });
    dispatcher.bind("shell:window_is_minimized", [&window](const Args&) -> CommandResult {
        auto minimized = window.is_dock_window_minimized();
        if (!minimized)
            return std::unexpected(minimized.error());
        return Json(*minimized);
    });
    dispatcher.bind("shell:window_set_position",
        [&window](const Args& args) { return done(window.move_dock_window(args.integer("x"), args.integer("y"))); });
    dispatcher.bind("shell:window_set_size", [&window](const Args& args) { return resize(args, window); });
    dispatcher.bind("shell:window_set_always_on_top",
        [&window](const Args& args) { return done(window.keep_dock_window_above(args.boolean("alwaysOnTop"))); });
    dispatcher.bind("shell:window_set_ignore_cursor_events",
        [&window](const Args& args) { return done(window.let_clicks_through_dock_window(args.boolean("ignore"))); });
}

} // namespace

void bind_shell_commands(Dispatcher& dispatcher, DockWindowControl& window, ShellFacilities& facilities)
{
    bind_window_commands(dispatcher, window);
    dispatcher.bind("shell:monitors", [&facilities](const Args&) -> CommandResult {
        Json list = Json::array();
        for (const MonitorInfo& monitor : facilities.monitors())
            list.push_back(to_json(monitor));
        return list;
    });
    dispatcher.bind("shell:open_url", [&facilities](const Args& args) { return open_url(args, facilities); });
    dispatcher.bind("shell:exit", [&facilities](const Args& args) -> CommandResult {
        facilities.exit(args.optional_integer("code").value_or(0));
        return Json(nullptr);
    });
    dispatcher.bind("shell:relaunch", [&facilities](const Args&) { return done(facilities.relaunch()); });
}

void bind_updater_commands(Dispatcher& dispatcher, ShellUpdater& updater)
{
    dispatcher.bind_later("shell:updater_check", [&updater](const Args& args, const Dispatcher::Reply& reply) {
        const std::int32_t timeout = args.integer("timeoutMs");
        if (timeout <= 0) {
            reply(std::unexpected(argument_error("shell:updater_check", "timeoutMs", "must be positive")));
            return;
        }
        updater.check(std::chrono::milliseconds(timeout), reply);
    });
    dispatcher.bind_later(
        "shell:updater_install", [&updater](const Args&, const Dispatcher::Reply& reply) { updater.install(reply); });
}

} // namespace nimbradock::shell
