#include "shell/page_command.h"

namespace nimbradock::shell {

void run_page_command(
    const BridgeMessage& message, Dispatcher& dispatcher, ShellFacilities& facilities, Dispatcher::Reply reply)
{
    if (is_shell_command(message.command))
        run_shell_command(message.command, message.args, facilities, std::move(reply));
    else
        dispatcher.dispatch(message.command, message.args, std::move(reply));
}

} // namespace nimbradock::shell
