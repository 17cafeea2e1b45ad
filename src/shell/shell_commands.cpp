#include "shell/shell_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <future>

#include "app/version.h"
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

bool is_shell_command(std::string_view name)
{
    return name.starts_with(kShellCommandPrefix);
}

namespace {

using ShellBody = std::function<CommandResult(const Args&, ShellFacilities&)>;
// A body that answers later through the reply it is given.
using LaterBody = std::function<void(const Args&, ShellFacilities&, Dispatcher::Reply)>;

struct ShellCommand {
    std::string_view name;
    std::vector<Parameter> args;
    ShellBody body;
    LaterBody later = nullptr;
};

CommandResult done()
{
    return Json(nullptr);
}

CommandResult positive_size(std::string_view name, const Args& args, ShellFacilities& shell)
{
    for (std::string_view key : { "width", "height" }) {
        if (args.integer(key) <= 0)
            return std::unexpected(argument_error(name, key, "must be positive"));
    }
    shell.set_dock_size(args.integer("width"), args.integer("height"));
    return done();
}

ShellUpdater* updater_of(ShellFacilities& shell, const Dispatcher::Reply& reply)
{
    ShellUpdater* updater = shell.updater();
    if (!updater)
        reply(std::unexpected(std::string("this shell has no updater")));
    return updater;
}

void check_for_update(const Args& args, ShellFacilities& shell, const Dispatcher::Reply& reply)
{
    const std::int32_t timeout = args.integer("timeoutMs");
    if (timeout <= 0) {
        reply(std::unexpected(argument_error("shell:updater_check", "timeoutMs", "must be positive")));
        return;
    }
    if (ShellUpdater* updater = updater_of(shell, reply))
        updater->check(std::chrono::milliseconds(timeout), reply);
}

void install_update(const Args&, ShellFacilities& shell, const Dispatcher::Reply& reply)
{
    if (ShellUpdater* updater = updater_of(shell, reply))
        updater->install(reply);
}

CommandResult open_url(std::string_view name, const Args& args, ShellFacilities& shell)
{
    auto url = openable_url(args.text("url"));
    if (!url)
        return std::unexpected(std::string(name) + ": " + url.error());
    if (auto opened = shell.open_in_browser(*url); !opened)
        return std::unexpected(opened.error());
    return done();
}

const std::vector<ShellCommand>& shell_commands()
{
    using enum ArgType;
    static const std::vector<ShellCommand> table = {
        { "shell:app_version", {}, [](const Args&, ShellFacilities&) -> CommandResult { return Json(kVersion); } },
        { "shell:monitors", {},
            [](const Args&, ShellFacilities& shell) -> CommandResult {
                Json list = Json::array();
                for (const MonitorInfo& monitor : shell.monitors())
                    list.push_back(to_json(monitor));
                return list;
            } },
        { "shell:desktop_kind", {},
            [](const Args&, ShellFacilities& shell) -> CommandResult { return Json(shell.desktop_kind()); } },
        { "shell:window_show", {},
            [](const Args&, ShellFacilities& shell) {
                shell.show_dock();
                return done();
            } },
        { "shell:window_hide", {},
            [](const Args&, ShellFacilities& shell) {
                shell.hide_dock();
                return done();
            } },
        { "shell:window_focus", {},
            [](const Args&, ShellFacilities& shell) {
                shell.focus_dock();
                return done();
            } },
        { "shell:window_minimize", {},
            [](const Args&, ShellFacilities& shell) {
                shell.minimize_dock();
                return done();
            } },
        { "shell:window_is_minimized", {},
            [](const Args&, ShellFacilities& shell) -> CommandResult { return Json(shell.is_dock_minimized()); } },
        { "shell:window_set_position", { { "x", Int }, { "y", Int } },
            [](const Args& args, ShellFacilities& shell) {
                shell.set_dock_position(args.integer("x"), args.integer("y"));
                return done();
            } },
        { "shell:window_set_size", { { "width", Int }, { "height", Int } },
            [](const Args& args, ShellFacilities& shell) {
                return positive_size("shell:window_set_size", args, shell);
            } },
        { "shell:window_set_always_on_top", { { "alwaysOnTop", Bool } },
            [](const Args& args, ShellFacilities& shell) {
                shell.set_dock_always_on_top(args.boolean("alwaysOnTop"));
                return done();
            } },
        { "shell:window_set_ignore_cursor_events", { { "ignore", Bool } },
            [](const Args& args, ShellFacilities& shell) {
                shell.set_dock_ignore_cursor_events(args.boolean("ignore"));
                return done();
            } },
        { "shell:open_url", { { "url", Text } },
            [](const Args& args, ShellFacilities& shell) { return open_url("shell:open_url", args, shell); } },
        { "shell:exit", { { "code", Int, Presence::Optional } },
            [](const Args& args, ShellFacilities& shell) {
                shell.exit(args.optional_integer("code").value_or(0));
                return done();
            } },
        { "shell:relaunch", {},
            [](const Args&, ShellFacilities& shell) -> CommandResult {
                if (auto started = shell.relaunch(); !started)
                    return std::unexpected(started.error());
                return done();
            } },
        { "shell:updater_check", { { "timeoutMs", Int } }, nullptr, check_for_update },
        { "shell:updater_install", {}, nullptr, install_update },
    };
    return table;
}

} // namespace

void run_shell_command(std::string_view name, const Json& args, ShellFacilities& facilities, Dispatcher::Reply reply)
{
    const auto& table = shell_commands();
    auto command = std::ranges::find(table, name, &ShellCommand::name);
    if (command == table.end()) {
        reply(std::unexpected(unknown_command_error(name)));
        return;
    }
    auto decoded = decode_args(name, command->args, args);
    if (!decoded) {
        reply(std::unexpected(decoded.error()));
        return;
    }
    if (command->later)
        command->later(*decoded, facilities, std::move(reply));
    else
        reply(command->body(*decoded, facilities));
}

CommandResult run_shell_command(std::string_view name, const Json& args, ShellFacilities& facilities)
{
    auto answer = std::make_shared<std::promise<CommandResult>>();
    std::future<CommandResult> result = answer->get_future();
    run_shell_command(name, args, facilities, [answer](CommandResult value) { answer->set_value(std::move(value)); });
    return result.get();
}

} // namespace nimbradock::shell
