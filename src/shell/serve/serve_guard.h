#pragma once
// Who may use `nimbradock serve`. It hands the real native core to a browser, so it runs only on
// a simulated desktop, listens only on the loopback interface, and opens the command channel only
// for its own page: a WebSocket handshake from the page's own origin that names this server in
// its Host field and carries the per-run key the server printed in the page's address. Anything
// else is refused before a single command is read.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "net/request_head.h"
#include "os/io/socket.h"

namespace nimbradock::shell::serve {

inline constexpr std::string_view kChannelPath = "/channel";
inline constexpr std::string_view kKeyField = "key"; // the query field of the page's address and the channel's

// The interface serve listens on: "127.0.0.1" or "localhost" (IPv4), "::1" or "[::1]" (IPv6);
// any other address is refused.
std::expected<os::io::LoopbackAddress, std::string> serve_listen_address(std::string_view host);

// The address serve prints: the page with the key, e.g. "http://127.0.0.1:5180/?key=0f3a...".
std::string page_address(os::io::LoopbackAddress address, std::uint16_t port, std::string_view key);

// What a request to the channel gets when it is refused.
struct Refusal {
    int status; // 400, 403 or 426
    std::string reason; // for the log and the answer's body; never contains the key
};

// Nothing when `head` may open the command channel; otherwise why not.
std::expected<void, Refusal> check_channel_request(
    const net::RequestHead& head, std::uint16_t port, std::string_view key);

} // namespace nimbradock::shell::serve
