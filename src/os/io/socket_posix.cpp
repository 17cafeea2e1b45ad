// BSD sockets behind the loopback stream and listener.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "os/io/loopback_sockaddr.h"
#include "os/io/socket.h"
#include "os/io/system_error_text.h"

namespace nimbradock::os::io {
namespace {

int fd_of(NativeSocket socket) noexcept
{
    return static_cast<int>(socket);
}
NativeSocket socket_of(int fd) noexcept
{
    return static_cast<NativeSocket>(fd);
}

std::string last_error()
{
    return system_error_text(errno);
}

// Errors that Linux reports from accept for a connection that failed before we took it;
// no connection is waiting in that case, so the listener carries on.
bool is_transient_accept_error(int error) noexcept
{
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

bool set_non_blocking_flag(int fd, bool non_blocking) noexcept
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, wanted) == 0;
}

} // namespace

SocketResult<TcpStream> TcpStream::connect(LoopbackAddress address, std::uint16_t port)
{
    const LoopbackSockaddr target = loopback_sockaddr(address, port);
    const int fd = ::socket(target.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(last_error());
    TcpStream stream(socket_of(fd));
    int result = 0;
    do {
        result = ::connect(fd, target.address(), target.length);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return std::unexpected(last_error());
    return stream;
}

bool TcpStream::make_blocking() noexcept
{
    if (!is_open() || !set_non_blocking_flag(fd_of(m_socket), false))
        return false;
    m_blocking = true;
    return true;
}

bool TcpStream::make_non_blocking() noexcept
{
    if (!is_open() || !set_non_blocking_flag(fd_of(m_socket), true))
        return false;
    m_blocking = false;
    return true;
}

bool TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) noexcept
{
    timeval value {};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return is_open() && setsockopt(fd_of(m_socket), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0;
}

ReceiveResult TcpStream::receive(std::span<char> buffer) noexcept
{
    for (;;) {
        const ssize_t count = ::recv(fd_of(m_socket), buffer.data(), buffer.size(), 0);
        if (count > 0)
            return { ReceiveResult::Kind::Data, static_cast<std::size_t>(count), {} };
        if (count == 0)
            return { ReceiveResult::Kind::Closed, 0, {} };
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // A blocking socket only reports this when its receive time-out ran out.
            return { m_blocking ? ReceiveResult::Kind::TimedOut : ReceiveResult::Kind::WouldBlock, 0, {} };
        }
        try {
            return { ReceiveResult::Kind::Failed, 0, system_error_text(error) };
        } catch (...) {
            return { ReceiveResult::Kind::Failed, 0, {} };
        }
    }
}

bool TcpStream::send_all(std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t count = ::send(fd_of(m_socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

SendResult TcpStream::send_some(std::string_view bytes) noexcept
{
    for (;;) {
        const ssize_t count = ::send(fd_of(m_socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count >= 0)
            return { SendResult::Kind::Sent, static_cast<std::size_t>(count) };
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return { SendResult::Kind::WouldBlock, 0 };
        return { SendResult::Kind::Failed, 0 };
    }
}

WaitResult TcpStream::wait(Readiness readiness, std::chrono::milliseconds timeout) noexcept
{
    pollfd entry {};
    entry.fd = fd_of(m_socket);
    entry.events = readiness == Readiness::Readable ? POLLIN : POLLOUT;
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX);
    const int count = ::poll(&entry, 1, static_cast<int>(milliseconds));
    if (count > 0)
        return WaitResult::Ready;
    // An interrupted wait is a short one: callers wait again until their own deadline.
    if (count == 0 || errno == EINTR)
        return WaitResult::TimedOut;
    return WaitResult::Failed;
}

void TcpStream::shutdown_send() noexcept
{
    if (is_open())
        ::shutdown(fd_of(m_socket), SHUT_WR);
}

void TcpStream::close() noexcept
{
    if (is_open())
        ::close(fd_of(std::exchange(m_socket, kNoSocket)));
}

SocketResult<TcpListener> TcpListener::bind(LoopbackAddress address, std::uint16_t port)
{
    const LoopbackSockaddr local = loopback_sockaddr(address, port);
    const int fd = ::socket(local.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(last_error());
    TcpListener listener(socket_of(fd));
    // A server that stops and starts again takes its port back at once, although connections of
    // the last run still wait out TIME_WAIT on it. On Linux and the BSDs this never lets a second
    // listener share a port that is being listened on.
    const int reuse = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        return std::unexpected(last_error());
    if (address == LoopbackAddress::Ipv6) {
        // Only ::1 itself; the IPv4 side has its own listener.
        const int only_v6 = 1;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only_v6, sizeof only_v6);
    }
    if (::bind(fd, local.address(), local.length) != 0)
        return std::unexpected(last_error());
    if (::listen(fd, SOMAXCONN) != 0)
        return std::unexpected(last_error());
    return listener;
}

SocketResult<std::uint16_t> TcpListener::local_port() const
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (getsockname(fd_of(m_socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return std::unexpected(last_error());
    }
    return port_of(storage);
}

bool TcpListener::make_non_blocking() noexcept
{
    return is_open() && set_non_blocking_flag(fd_of(m_socket), true);
}

AcceptResult TcpListener::accept() noexcept
{
    AcceptResult result;
    const int fd = ::accept4(fd_of(m_socket), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        result.kind = AcceptResult::Kind::Accepted;
        result.stream = TcpStream(socket_of(fd));
        return result;
    }
    const int error = errno;
    if (is_transient_accept_error(error)) {
        result.kind = AcceptResult::Kind::NoConnection;
        return result;
    }
    result.kind = AcceptResult::Kind::Failed;
    try {
        result.error = system_error_text(error);
    } catch (...) {
    }
    return result;
}

void TcpListener::close() noexcept
{
    if (is_open())
        ::close(fd_of(std::exchange(m_socket, kNoSocket)));
}

} // namespace nimbradock::os::io
