#include "shell/shell_commands.h"

#include <algorithm>
#include <functional>

#include "app/version.h"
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

struct ShellCommand {
    std::string_view name;
    std::vector<Parameter> args;
    ShellBody body;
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
    };
    return table;
}

} // namespace

CommandResult run_shell_command(std::string_view name, const Json& args, ShellFacilities& facilities)
{
    const auto& table = shell_commands();
    auto command = std::ranges::find(table, name, &ShellCommand::name);
    if (command == table.end())
        return std::unexpected(unknown_command_error(name));
    auto decoded = decode_args(name, command->args, args);
    if (!decoded)
        return std::unexpected(decoded.error());
    return command->body(*decoded, facilities);
}

} // namespace nimbradock::shell
