#include "shell/page_command.h"

#include <algorithm>

namespace nimbradock::shell {

namespace {

constexpr std::size_t kMaxLoggedUri = 200;

} // namespace

void run_page_command(
    const BridgeMessage& message, Dispatcher& dispatcher, ShellFacilities& facilities, Dispatcher::Reply reply)
{
    if (is_shell_command(message.command))
        reply(run_shell_command(message.command, message.args, facilities));
    else
        dispatcher.dispatch(message.command, message.args, std::move(reply));
}

std::string address_for_log(std::string_view uri)
{
    std::string shown(uri.substr(0, std::min(uri.find_first_of("?#"), kMaxLoggedUri)));
    return shown.empty() ? std::string("(no page)") : shown;
}

} // namespace nimbradock::shell
