#pragma once
// Gives every command of the core its body on the dispatcher: every row of the table but the
// shell's, which the shell that owns a dock window binds.

#include "app/app_context.h"
#include "channel/dispatcher.h"

namespace nimbradock {

// The bodies of the window, dock placement, tiling, installed programs, application shell and
// sign-in commands, the program's own "shell:" rows, and on a simulated desktop its rows, over
// `app`, which must outlive the dispatcher.
void bind_all_commands(Dispatcher& dispatcher, AppContext& app);

// The sign-in commands (sign_in_commands.cpp).
void bind_sign_in_commands(Dispatcher& dispatcher, Executor& executor);

// Tray mode, the global shortcuts, the screen tools and autostart (facility_commands.cpp).
void bind_facility_commands(Dispatcher& dispatcher, AppContext& app);

} // namespace nimbradock
