#pragma once
// What every shell does with a command message the page sent and the shell accepted: "shell:"
// names go to the shell's own facilities, everything else to the dispatcher. And how a refused
// sender's address appears in the refusal line.

#include <string>
#include <string_view>

#include "channel/dispatcher.h"
#include "shell/bridge_message.h"
#include "shell/shell_commands.h"

namespace nimbradock::shell {

// Main thread. `reply` may be called later from a worker thread.
void run_page_command(
    const BridgeMessage& message, Dispatcher& dispatcher, ShellFacilities& facilities, Dispatcher::Reply reply);

// The address without query or fragment (sign-in redirects carry tokens there), at most 200
// characters, "(no page)" when empty.
std::string address_for_log(std::string_view uri);

} // namespace nimbradock::shell
