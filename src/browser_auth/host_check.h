#pragma once
// Guards the loopback server against DNS rebinding: a page of another site whose name was
// made to resolve to 127.0.0.1 still sends its own name in the Host header.

#include <cstdint>
#include <string>
#include <vector>

namespace nimbradock::browser_auth {

// True when there is exactly one Host header and it names this server: "localhost",
// "127.0.0.1" or "[::1]" (letter case aside) followed by ":" and our port.
bool names_own_server(const std::vector<std::string>& host_values, std::uint16_t port);

} // namespace nimbradock::browser_auth
