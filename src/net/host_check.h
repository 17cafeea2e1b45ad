#pragma once
// Which requests come to this server and from its own pages. A page of another site whose name
// was made to resolve to the loopback address (DNS rebinding) still sends its own name in the
// Host header; a page of another origin sends its origin in the Origin header.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbradock::net {

// True when there is exactly one Host header and it names this server: "localhost",
// "127.0.0.1" or "[::1]" (letter case aside) followed by ":" and our port.
bool names_own_server(const std::vector<std::string>& host_values, std::uint16_t port);

// True when `origin` is this server's own: "http://" and one of its names ("localhost",
// "127.0.0.1", "[::1]") with this port, exactly as browsers serialise it (in lower case).
// "null", the origin of sandboxed and local-file pages, is another origin.
bool is_own_origin(std::string_view origin, std::uint16_t port);

// True when no Origin header is present, or when every one is this server's own.
bool has_no_foreign_origin(const std::vector<std::string>& origin_values, std::uint16_t port);

} // namespace nimbradock::net
