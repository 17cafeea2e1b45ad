#pragma once
// Socket addresses of the loopback interface, shared by the BSD and the Winsock backends.
// Included only by the backends' .cpp files.

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <cstring>

#include "os/io/socket.h"

namespace nimbradock::os::io {

struct LoopbackSockaddr {
    sockaddr_storage storage {};
    socklen_t length = 0;
    int family = AF_INET;

    const sockaddr* address() const noexcept { return reinterpret_cast<const sockaddr*>(&storage); }
};

inline LoopbackSockaddr loopback_sockaddr(LoopbackAddress address, std::uint16_t port) noexcept
{
    LoopbackSockaddr result;
    if (address == LoopbackAddress::Ipv4) {
        sockaddr_in v4 {};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::memcpy(&result.storage, &v4, sizeof v4);
        result.length = sizeof v4;
        result.family = AF_INET;
    } else {
        sockaddr_in6 v6 {};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        v6.sin6_addr = in6addr_loopback;
        std::memcpy(&result.storage, &v6, sizeof v6);
        result.length = sizeof v6;
        result.family = AF_INET6;
    }
    return result;
}

// The port of an address that getsockname filled in.
inline std::uint16_t port_of(const sockaddr_storage& storage) noexcept
{
    if (storage.ss_family == AF_INET) {
        sockaddr_in v4 {};
        std::memcpy(&v4, &storage, sizeof v4);
        return ntohs(v4.sin_port);
    }
    sockaddr_in6 v6 {};
    std::memcpy(&v6, &storage, sizeof v6);
    return ntohs(v6.sin6_port);
}

} // namespace nimbradock::os::io
