#include "ipv6_loopback.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbradock::browser_auth::testing {

std::optional<std::string> ipv6_loopback_missing()
{
    const int socket_fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0)
        return "this machine has no IPv6 loopback (::1): no IPv6 socket (" + std::string(std::strerror(errno)) + ")";
    sockaddr_in6 address {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = 0;
    const bool bound = ::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bind_error = errno;
    ::close(socket_fd);
    if (!bound)
        return "this machine has no IPv6 loopback (::1): a plain socket could not bind to it ("
            + std::string(std::strerror(bind_error)) + ")";
    return std::nullopt;
}

bool skips_are_failures()
{
    const char* value = std::getenv("NIMBRADOCK_NO_SKIP"); // NOLINT(concurrency-mt-unsafe): read before threads
    return value && std::string(value) == "1";
}

} // namespace nimbradock::browser_auth::testing
