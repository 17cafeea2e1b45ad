#pragma once
// A raw HTTP client for the sign-in server tests: sends exact bytes, reads until the server closes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/io/socket.h"

namespace nimbradock::browser_auth::testing {

// Everything the server wrote before closing; empty when it closed without an answer.
// Nothing when the connection could not be made.
std::optional<std::string> http_exchange(
    std::uint16_t port, std::string_view request, os::io::LoopbackAddress address = os::io::LoopbackAddress::Ipv4);

// Reads until the peer closes or `timeout` passes without data.
std::string read_until_closed(os::io::TcpStream& stream, std::chrono::milliseconds timeout);

struct ParsedAnswer {
    std::string status_line;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers; // every header line, in order
    std::string body;

    // The value of the first header of that name (exact case); empty without one.
    std::string header(std::string_view name) const;
};
// Splits an answer into its parts; an empty status line when it is not an HTTP answer.
ParsedAnswer parse_answer(std::string_view answer);

// A request with the Host header this server expects; a body goes with Content-Type JSON and
// its length. `more_headers` are whole header lines ("Name: value\r\n") added after Host.
std::string request(std::string_view method, std::string_view target, std::uint16_t port,
    std::optional<std::string_view> body = std::nullopt, std::string_view more_headers = {});

} // namespace nimbradock::browser_auth::testing
