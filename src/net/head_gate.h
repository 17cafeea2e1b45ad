#pragma once
// Where a server's new connections wait for their request heads. A connection takes a slot of
// the server (a thread) only once its head is complete, so sockets that send nothing, or drip
// their head, never hold a slot; they wait here, read by the listener's own thread without
// blocking, for a short time, and when too many wait the oldest goes.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

#include "net/request_reader.h"
#include "net/timed_stream.h"
#include "os/io/socket.h"

namespace nimbradock::net {

struct GateLimits {
    std::size_t waiting_cap = 32; // connections held here at once
    std::size_t head_limit = 16384; // bytes of a head with its empty line
    std::chrono::milliseconds head_deadline { 2000 }; // from acceptance to the complete head
};

// A connection whose head is complete.
struct ArrivedRequest {
    os::io::TcpStream stream; // non-blocking
    ReceivedHead received;
    SteadyTime accepted;
};

class HeadGate {
public:
    explicit HeadGate(GateLimits limits) noexcept
        : m_limits(limits)
    {
    }

    // Takes a new connection. When the gate is full, everyone is read once more and, if it is
    // still full, the oldest connection without a complete head (else the oldest at all) is closed.
    void admit(os::io::TcpStream stream, SteadyTime now);
    // Reads what each waiting connection has sent. A connection whose head is over the limit is
    // answered 431 and closed once it stops sending; one that ended, or whose head is not
    // complete by the deadline, is closed without an answer.
    void poll(SteadyTime now);
    // The oldest connection whose head is complete.
    std::optional<ArrivedRequest> take();
    // Connections held, complete or not.
    std::size_t size() const noexcept { return m_waiting.size(); }

private:
    enum class State { Reading, Complete, Refused };
    struct Waiting {
        os::io::TcpStream stream;
        HeadReader reader;
        SteadyTime accepted;
        State state = State::Reading;
        SteadyTime refused_until {};
    };

    // Whether the connection stays in the gate.
    bool read(Waiting& waiting, SteadyTime now);
    bool drain(Waiting& waiting, SteadyTime now);
    void refuse(Waiting& waiting, SteadyTime now);
    void close_oldest();

    GateLimits m_limits;
    std::deque<Waiting> m_waiting; // oldest first
};

} // namespace nimbradock::net
