#pragma once
// Gives every command body that exists its place on the dispatcher, and names the commands of
// the table whose bodies are still to be built (they answer "not implemented: NAME").

#include <array>
#include <string_view>

#include "app/app_context.h"
#include "channel/dispatcher.h"

namespace nimbradock {

inline constexpr std::array<std::string_view, 11> kCommandsStillToBuild = {
    "set_tray_mode",
    "set_shortcut",
    "start_screen_snip",
    "start_screen_record",
    "get_autostart",
    "set_autostart",
    "get_window_slots",
    "tile_windows_layout",
    "activate_and_tile_below",
    "expand_windows_to_work_area",
    "check_tiled_windows_status",
};

// The bodies of the window, dock placement, installed programs and sign-in commands, over `app`, which must outlive
// the dispatcher.
void bind_all_commands(Dispatcher& dispatcher, AppContext& app);

// The sign-in commands (sign_in_commands.cpp).
void bind_sign_in_commands(Dispatcher& dispatcher, Executor& executor);

} // namespace nimbradock
