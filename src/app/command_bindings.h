#pragma once
// Each owner of commands binds its bodies here; bind_all_commands calls them all.

#include "lib/dispatcher.h"

namespace nimbradock {

void bind_window_commands(Dispatcher& dispatcher);
void bind_shell_commands(Dispatcher& dispatcher);
void bind_placement_commands(Dispatcher& dispatcher);
void bind_sign_in_commands(Dispatcher& dispatcher);
void bind_window_action_commands(Dispatcher& dispatcher);

}  // namespace nimbradock
