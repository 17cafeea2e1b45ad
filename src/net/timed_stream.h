#pragma once
// Reading and writing a non-blocking loopback stream against a deadline, so that no client can
// hold a thread of a server by sending or taking bytes slowly.

#include <chrono>
#include <functional>
#include <span>
#include <string_view>

#include "os/io/socket.h"

namespace nimbradock::net {

using SteadyTime = std::chrono::steady_clock::time_point;

// How long a caller waits on a stream, by which clock, and what ends the wait early. Every wait
// lasts at most kWaitSlice, so a stop is seen within it.
struct Patience {
    SteadyTime deadline;
    std::function<SteadyTime()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<bool()> stopped = [] { return false; };

    bool over() const { return stopped() || now() >= deadline; }
};

inline constexpr std::chrono::milliseconds kWaitSlice { 30 };

// Where a reader takes its bytes from: a socket in a server, a script in tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual os::io::ReceiveResult receive(std::span<char> buffer) = 0;
};

// A non-blocking stream's bytes until the deadline: a receive that would block waits for more;
// the deadline or a stop reads as a time-out.
class StreamSource final : public ByteSource {
public:
    StreamSource(os::io::TcpStream& stream, const Patience& patience) noexcept
        : m_stream(stream)
        , m_patience(patience)
    {
    }
    os::io::ReceiveResult receive(std::span<char> buffer) override;

private:
    os::io::TcpStream& m_stream;
    const Patience& m_patience;
};

// Sends every byte of a non-blocking stream before the deadline; false when the connection
// failed, the time ran out or the wait was stopped.
bool send_within(os::io::TcpStream& stream, std::string_view bytes, const Patience& patience);

} // namespace nimbradock::net
