#pragma once
// Gives every command body that exists its place on the dispatcher, and names the commands of
// the table whose bodies are still to be built (they answer "not implemented: NAME").

#include <array>
#include <string_view>

#include "app/app_context.h"
#include "channel/dispatcher.h"

namespace nimbradock {

// Commands of the table whose bodies are still to be written; the table-completeness test holds
// every other command bound.
inline constexpr std::array<std::string_view, 0> kCommandsStillToBuild = {};

// The bodies of the window, dock placement, tiling, installed programs, application shell and
// sign-in commands, over `app`, which must outlive the dispatcher.
void bind_all_commands(Dispatcher& dispatcher, AppContext& app);

// The sign-in commands (sign_in_commands.cpp).
void bind_sign_in_commands(Dispatcher& dispatcher, Executor& executor);

// Tray mode, the global shortcuts, the screen tools and autostart (facility_commands.cpp).
void bind_facility_commands(Dispatcher& dispatcher, AppContext& app);

} // namespace nimbradock
