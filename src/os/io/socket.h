#pragma once
// Loopback TCP sockets for the sign-in server: a listener and the streams it accepts.
// The only OS differences callers see are folded into the result kinds below.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "os/io/receive_result.h"

namespace nimbradock::os::io {

enum class LoopbackAddress { Ipv4, Ipv6 }; // 127.0.0.1 and ::1

// Failures carry the system's own error text.
template<typename T> using SocketResult = std::expected<T, std::string>;

// What one send on a non-blocking stream did.
struct SendResult {
    enum class Kind { Sent, WouldBlock, Failed };
    Kind kind = Kind::Failed;
    std::size_t size = 0; // bytes taken when kind == Sent
};

enum class Readiness { Readable, Writable };
// Readable also covers an ended or failed connection: the next receive tells which.
enum class WaitResult { Ready, TimedOut, Failed };

using NativeSocket = std::uintptr_t; // SOCKET on Windows, an int descriptor elsewhere
inline constexpr NativeSocket kNoSocket = ~NativeSocket { 0 };

class TcpStream {
public:
    TcpStream() = default;
    explicit TcpStream(NativeSocket socket) noexcept
        : m_socket(socket)
    {
    }
    TcpStream(TcpStream&& other) noexcept;
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream();

    // A client connection, used by tests and tools that talk to a loopback server.
    static SocketResult<TcpStream> connect(LoopbackAddress address, std::uint16_t port);

    bool is_open() const noexcept { return m_socket != kNoSocket; }
    bool make_blocking() noexcept;
    bool make_non_blocking() noexcept;
    bool set_receive_timeout(std::chrono::milliseconds timeout) noexcept;

    ReceiveResult receive(std::span<char> buffer) noexcept;
    // Writes every byte unless the connection fails; returns whether all were sent. Blocking
    // streams only: a client's way of sending.
    bool send_all(std::string_view bytes) noexcept;
    // Sends what the system takes now; a non-blocking stream answers WouldBlock when it takes nothing.
    SendResult send_some(std::string_view bytes) noexcept;
    // Waits up to `timeout` until a receive or a send would not block.
    WaitResult wait(Readiness readiness, std::chrono::milliseconds timeout) noexcept;
    // Ends our sending direction so the peer sees the end of the answer.
    void shutdown_send() noexcept;
    void close() noexcept;

private:
    NativeSocket m_socket = kNoSocket;
    bool m_blocking = true;
};

// What one accept produced: a connection, no connection waiting, or a failure of the listener.
struct AcceptResult {
    enum class Kind { Accepted, NoConnection, Failed };
    Kind kind = Kind::Failed;
    TcpStream stream;
    std::string error;
};

class TcpListener {
public:
    TcpListener() = default;
    TcpListener(TcpListener&& other) noexcept;
    TcpListener& operator=(TcpListener&& other) noexcept;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    ~TcpListener();

    // Binds and listens on the loopback address; port 0 lets the system choose.
    static SocketResult<TcpListener> bind(LoopbackAddress address, std::uint16_t port);

    SocketResult<std::uint16_t> local_port() const;
    bool make_non_blocking() noexcept;
    AcceptResult accept() noexcept;
    bool is_open() const noexcept { return m_socket != kNoSocket; }
    void close() noexcept;

private:
    explicit TcpListener(NativeSocket socket) noexcept
        : m_socket(socket)
    {
    }
    NativeSocket m_socket = kNoSocket;
};

} // namespace nimbradock::os::io
