#include "lib/commands/register.h"

namespace nimbradock {

void bind_all_commands(Dispatcher& dispatcher)
{
    bind_window_commands(dispatcher);
    bind_shell_commands(dispatcher);
    bind_placement_commands(dispatcher);
    bind_sign_in_commands(dispatcher);
    bind_window_action_commands(dispatcher);
}

}  // namespace nimbradock
