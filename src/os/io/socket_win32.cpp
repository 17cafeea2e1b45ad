// Winsock behind the loopback stream and listener.
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

#include <winsock2.h>
#include <ws2tcpip.h>

#include "os/io/loopback_sockaddr.h"
#include "os/io/socket.h"
#include "os/io/system_error_text.h"

namespace nimbradock::os::io {
namespace {

SOCKET handle_of(NativeSocket socket) noexcept
{
    return static_cast<SOCKET>(socket);
}
NativeSocket socket_of(SOCKET handle) noexcept
{
    return static_cast<NativeSocket>(handle);
}

std::string last_error()
{
    return system_error_text(WSAGetLastError());
}

// Winsock must be started once per process before the first socket call; it stays up until exit.
bool ensure_winsock() noexcept
{
    static const bool started = [] {
        WSADATA data {};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

bool set_non_blocking_mode(SOCKET handle, bool non_blocking) noexcept
{
    u_long mode = non_blocking ? 1 : 0;
    return ioctlsocket(handle, static_cast<long>(FIONBIO), &mode) == 0;
}

// Like socket(), but the handle is not inherited by programs we start (the browser among them),
// so closing our listener really frees the port.
SOCKET open_socket(int family) noexcept
{
    return WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

int clamp_length(std::size_t size) noexcept
{
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

} // namespace

SocketResult<TcpStream> TcpStream::connect(LoopbackAddress address, std::uint16_t port)
{
    if (!ensure_winsock())
        return std::unexpected(last_error());
    const LoopbackSockaddr target = loopback_sockaddr(address, port);
    const SOCKET handle = open_socket(target.family);
    if (handle == INVALID_SOCKET)
        return std::unexpected(last_error());
    TcpStream stream(socket_of(handle));
    if (::connect(handle, target.address(), target.length) != 0)
        return std::unexpected(last_error());
    return stream;
}

bool TcpStream::make_blocking() noexcept
{
    if (!is_open() || !set_non_blocking_mode(handle_of(m_socket), false))
        return false;
    m_blocking = true;
    return true;
}

bool TcpStream::make_non_blocking() noexcept
{
    if (!is_open() || !set_non_blocking_mode(handle_of(m_socket), true))
        return false;
    m_blocking = false;
    return true;
}

bool TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) noexcept
{
    const DWORD value = static_cast<DWORD>(timeout.count());
    return is_open()
        && setsockopt(handle_of(m_socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&value), sizeof value)
        == 0;
}

ReceiveResult TcpStream::receive(std::span<char> buffer) noexcept
{
    const int count = ::recv(handle_of(m_socket), buffer.data(), clamp_length(buffer.size()), 0);
    if (count > 0)
        return { ReceiveResult::Kind::Data, static_cast<std::size_t>(count), {} };
    if (count == 0)
        return { ReceiveResult::Kind::Closed, 0, {} };
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
        return { ReceiveResult::Kind::WouldBlock, 0, {} };
    if (error == WSAETIMEDOUT)
        return { ReceiveResult::Kind::TimedOut, 0, {} };
    try {
        return { ReceiveResult::Kind::Failed, 0, system_error_text(error) };
    } catch (...) {
        return { ReceiveResult::Kind::Failed, 0, {} };
    }
}

bool TcpStream::send_all(std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const int count = ::send(handle_of(m_socket), bytes.data(), clamp_length(bytes.size()), 0);
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

SendResult TcpStream::send_some(std::string_view bytes) noexcept
{
    const int count = ::send(handle_of(m_socket), bytes.data(), clamp_length(bytes.size()), 0);
    if (count >= 0)
        return { SendResult::Kind::Sent, static_cast<std::size_t>(count) };
    if (WSAGetLastError() == WSAEWOULDBLOCK)
        return { SendResult::Kind::WouldBlock, 0 };
    return { SendResult::Kind::Failed, 0 };
}

WaitResult TcpStream::wait(Readiness readiness, std::chrono::milliseconds timeout) noexcept
{
    // select rather than WSAPoll, which missed failed connections before Windows 10 2004; with
    // one socket select has no limit to mind.
    fd_set sockets;
    FD_ZERO(&sockets);
    FD_SET(handle_of(m_socket), &sockets);
    const auto milliseconds = std::max<std::chrono::milliseconds::rep>(timeout.count(), 0);
    timeval limit {};
    limit.tv_sec = static_cast<long>(std::min<std::chrono::milliseconds::rep>(milliseconds / 1000, LONG_MAX));
    limit.tv_usec = static_cast<long>((milliseconds % 1000) * 1000);
    const bool readable = readiness == Readiness::Readable;
    const int count = ::select(0, readable ? &sockets : nullptr, readable ? nullptr : &sockets, nullptr, &limit);
    if (count > 0)
        return WaitResult::Ready;
    return count == 0 ? WaitResult::TimedOut : WaitResult::Failed;
}

void TcpStream::shutdown_send() noexcept
{
    if (is_open())
        ::shutdown(handle_of(m_socket), SD_SEND);
}

void TcpStream::close() noexcept
{
    if (is_open())
        ::closesocket(handle_of(std::exchange(m_socket, kNoSocket)));
}

SocketResult<TcpListener> TcpListener::bind(LoopbackAddress address, std::uint16_t port)
{
    if (!ensure_winsock())
        return std::unexpected(last_error());
    const LoopbackSockaddr local = loopback_sockaddr(address, port);
    const SOCKET handle = open_socket(local.family);
    if (handle == INVALID_SOCKET)
        return std::unexpected(last_error());
    TcpListener listener(socket_of(handle));
    // Nobody else may take over our port while we listen on it.
    const BOOL exclusive = TRUE;
    setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (::bind(handle, local.address(), local.length) != 0)
        return std::unexpected(last_error());
    if (::listen(handle, SOMAXCONN) != 0)
        return std::unexpected(last_error());
    return listener;
}

SocketResult<std::uint16_t> TcpListener::local_port() const
{
    sockaddr_storage storage {};
    int length = sizeof storage;
    if (getsockname(handle_of(m_socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return std::unexpected(last_error());
    }
    return port_of(storage);
}

bool TcpListener::make_non_blocking() noexcept
{
    return is_open() && set_non_blocking_mode(handle_of(m_socket), true);
}

AcceptResult TcpListener::accept() noexcept
{
    AcceptResult result;
    const SOCKET handle = ::accept(handle_of(m_socket), nullptr, nullptr);
    if (handle != INVALID_SOCKET) {
        result.kind = AcceptResult::Kind::Accepted;
        // Accepted sockets inherit the listener's non-blocking mode on Windows.
        result.stream = TcpStream(socket_of(handle));
        return result;
    }
    const int error = WSAGetLastError();
    // A peer that reset its connection before we took it leaves nothing waiting.
    if (error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAEINTR) {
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
        ::closesocket(handle_of(std::exchange(m_socket, kNoSocket)));
}

} // namespace nimbradock::os::io
