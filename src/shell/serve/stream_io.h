#pragma once
// Reading and writing a non-blocking loopback stream against a deadline on the steady clock, so
// no client can hold a thread of the page server by sending or taking bytes slowly.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "os/io/socket.h"

namespace nimbradock::shell::serve {

using SteadyTime = std::chrono::steady_clock::time_point;

// How long a connection may take for its request head, and a send for its bytes.
inline constexpr auto kHeadTime = std::chrono::seconds(5);
inline constexpr auto kSendTime = std::chrono::seconds(5);

// Sends every byte before `deadline`; false when the connection failed or the time ran out.
bool send_before(os::io::TcpStream& stream, std::string_view bytes, SteadyTime deadline);

// The bytes of a request head up to its empty line (excluded), and whatever came after it.
struct ReceivedHead {
    std::string head;
    std::string rest;
};

// Reads until the empty line that ends a request head. Nothing when the connection ends, fails,
// sends more than kMaxHeadBytes first, runs past `deadline`, or `stopping` becomes true.
std::optional<ReceivedHead> receive_head(
    os::io::TcpStream& stream, SteadyTime deadline, const std::atomic<bool>& stopping);

} // namespace nimbradock::shell::serve
