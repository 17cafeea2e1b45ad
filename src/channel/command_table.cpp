#include "channel/command_table.h"

#include <algorithm>

namespace nimbradock {
namespace {

constexpr auto kOptional = Presence::Optional;
constexpr std::string_view kShell = "a dock shell";
constexpr std::string_view kUpdater = "the updater";

CommandEntry shell_row(std::string_view name, std::vector<Parameter> args, std::string_view needs)
{
    return { name, Runs::Main, std::move(args), UsesDesktop::No, BoundBy::Shell, needs };
}

CommandEntry window_row(std::string_view name, std::vector<Parameter> args)
{
    return shell_row(name, std::move(args), "the dock window");
}

std::vector<CommandEntry> build_table()
{
    using enum ArgType;
    return {
        // Dock placement and the dock window.
        { "set_dock_position", Runs::Main, { { "position", Position }, { "barSize", Int, kOptional } } },
        { "set_dock_sizes", Runs::Main, { { "height", Int }, { "width", Int } } },
        { "set_dock_appbar", Runs::Worker, { { "enabled", Bool }, { "position", Position, kOptional } } },
        { "set_dock_expanded", Runs::Main,
            { { "expanded", Bool }, { "barHeight", Int, kOptional }, { "position", Position, kOptional } } },
        { "set_dock_fullscreen_overlay", Runs::Main,
            { { "fullscreen", Bool }, { "barHeight", Int, kOptional }, { "position", Position, kOptional } } },
        { "set_dock_covered_by_fullscreen", Runs::Main, { { "covered", Bool }, { "targetHwnd", Handle, kOptional } } },
        { "set_dock_toast_rect", Runs::Main, { { "rect", Rect, kOptional } } },
        { "dock_manager_to_top", Runs::Main, { { "barHeight", Int, kOptional }, { "position", Position, kOptional } } },
        { "minimize_manager", Runs::Main, {} },
        { "close_manager", Runs::Main, {} },

        // Application shell.
        { "set_tray_mode", Runs::Main,
            { { "enabled", Bool }, { "toggleLabel", Text, kOptional }, { "quitLabel", Text, kOptional } } },
        { "set_shortcut", Runs::Main, { { "action", Text }, { "shortcut", Text, kOptional } } },
        { "start_screen_snip", Runs::Main, {} },
        { "start_screen_record", Runs::Main, {} },
        { "get_autostart", Runs::Main, {}, UsesDesktop::No },
        { "set_autostart", Runs::Main, { { "enabled", Bool } }, UsesDesktop::No },

        // Windows of other programs.
        { "get_windows", Runs::Worker, { { "includeThumbnails", Bool, kOptional } } },
        { "capture_window_thumbnails", Runs::Worker, { { "hwnds", Handles } } },
        { "activate_window", Runs::Worker, { { "targetHwnd", Handle } } },
        { "minimize_window", Runs::Main, { { "targetHwnd", Handle } } },
        { "close_window", Runs::Main, { { "targetHwnd", Handle } } },
        { "minimize_all_app_windows", Runs::Worker, {} },
        { "get_foreground_app_window", Runs::Main, {} },
        { "get_topmost_visible_app_window", Runs::Main, {} },
        { "get_window_z_order", Runs::Main, { { "hwnds", Handles } } },

        // Tiling, applications and sign-in.
        { "get_window_slots", Runs::Worker,
            { { "hwnds", Handles }, { "topBarHeight", Int, kOptional }, { "position", Position, kOptional } } },
        { "tile_windows_layout", Runs::Worker,
            { { "slots", TileSlots }, { "topBarHeight", Int, kOptional }, { "position", Position, kOptional },
                { "minimizeHwnds", Handles, kOptional }, { "captureHwnds", Handles, kOptional },
                { "zOrder", Handles, kOptional } } },
        { "activate_and_tile_below", Runs::Worker,
            { { "targetHwnd", Handle }, { "topBarHeight", Int, kOptional }, { "position", Position, kOptional },
                { "minimizeHwnds", Handles, kOptional }, { "captureHwnds", Handles, kOptional } } },
        { "expand_windows_to_work_area", Runs::Worker, { { "slots", TileSlots } } },
        { "check_tiled_windows_status", Runs::Worker, { { "hwnds", Handles } } },
        { "list_installed_apps", Runs::Worker, {} },
        { "get_app_icons", Runs::Worker, { { "paths", Texts } } },
        { "launch_program_at", Runs::Worker,
            { { "cmd", Text }, { "topBarHeight", Int, kOptional }, { "position", Position, kOptional } } },
        { "start_browser_google_auth", Runs::Worker, { { "config", FirebaseConfig } }, UsesDesktop::No },
        { "cancel_browser_google_auth", Runs::Main, {}, UsesDesktop::No },

        // The program itself: nothing but the build answers these.
        { "shell:app_version", Runs::Main, {}, UsesDesktop::No },
        { "shell:desktop_kind", Runs::Main, {} },

        // The shell around the page: its dock window, its display, the system browser, its run loop
        // and the updater it offers. They start on the main thread; the updater's answer later.
        window_row("shell:window_show", {}),
        window_row("shell:window_hide", {}),
        window_row("shell:window_focus", {}),
        window_row("shell:window_minimize", {}),
        window_row("shell:window_is_minimized", {}),
        window_row("shell:window_set_position", { { "x", Int }, { "y", Int } }),
        window_row("shell:window_set_size", { { "width", Int }, { "height", Int } }),
        window_row("shell:window_set_always_on_top", { { "alwaysOnTop", Bool } }),
        window_row("shell:window_set_ignore_cursor_events", { { "ignore", Bool } }),
        shell_row("shell:monitors", {}, kShell),
        shell_row("shell:open_url", { { "url", Text } }, kShell),
        shell_row("shell:exit", { { "code", Int, kOptional } }, kShell),
        shell_row("shell:relaunch", {}, kShell),
        shell_row("shell:updater_check", { { "timeoutMs", Int } }, kUpdater),
        shell_row("shell:updater_install", {}, kUpdater),

        // The simulated desktop's user: drags a window by its frame, as a person would.
        { "sim:drag_window", Runs::Main, { { "hwnd", Handle }, { "by", Rect } }, UsesDesktop::Yes,
            BoundBy::SimulatedDesktop, "a simulated desktop" },
    };
}

} // namespace

const std::vector<CommandEntry>& command_table()
{
    static const std::vector<CommandEntry> table = build_table();
    return table;
}

namespace {

std::string_view type_name(ArgType type)
{
    switch (type) {
    case ArgType::Handle:
        return "handle";
    case ArgType::Handles:
        return "handles";
    case ArgType::Int:
        return "int";
    case ArgType::Bool:
        return "bool";
    case ArgType::Text:
        return "text";
    case ArgType::Texts:
        return "texts";
    case ArgType::Position:
        return "position";
    case ArgType::Rect:
        return "rect";
    case ArgType::TileSlots:
        return "tileSlots";
    case ArgType::FirebaseConfig:
        return "firebaseConfig";
    }
    return "unknown";
}

std::string_view bound_by_name(BoundBy bound_by)
{
    switch (bound_by) {
    case BoundBy::Core:
        return "core";
    case BoundBy::Shell:
        return "shell";
    case BoundBy::SimulatedDesktop:
        return "simulatedDesktop";
    }
    return "unknown";
}

} // namespace

Json command_table_json()
{
    Json table = Json::array();
    for (const CommandEntry& command : command_table()) {
        Json args = Json::array();
        for (const Parameter& arg : command.args)
            args.push_back({ { "key", arg.key }, { "type", type_name(arg.type) },
                { "optional", arg.presence == Presence::Optional } });
        table.push_back({ { "name", command.name }, { "runs", command.runs == Runs::Main ? "main" : "worker" },
            { "args", args }, { "usesDesktop", command.uses_desktop == UsesDesktop::Yes },
            { "boundBy", bound_by_name(command.bound_by) }, { "needsShell", command.bound_by == BoundBy::Shell } });
    }
    return table;
}

const CommandEntry* find_command(std::string_view name)
{
    const auto& table = command_table();
    auto found = std::ranges::find(table, name, &CommandEntry::name);
    return found == table.end() ? nullptr : &*found;
}

} // namespace nimbradock
