#pragma once
// What every shell does with a command message the page sent and the shell accepted: "shell:"
// names go to the shell's own facilities, everything else to the dispatcher.

#include <string>
#include <string_view>

#include "channel/dispatcher.h"
#include "shell/bridge_message.h"
#include "shell/shell_commands.h"
#include "shell/web_address.h" // address_for_log, for the shells' refusal lines

namespace nimbradock::shell {

// Main thread. `reply` may be called later from a worker thread.
void run_page_command(
    const BridgeMessage& message, Dispatcher& dispatcher, ShellFacilities& facilities, Dispatcher::Reply reply);

} // namespace nimbradock::shell
