// Ownership of the socket handles, the same for every backend; close() is the backend's.
#include <utility>

#include "os/io/socket.h"

namespace nimbradock::os::io {

TcpStream::TcpStream(TcpStream&& other) noexcept
    : m_socket(std::exchange(other.m_socket, kNoSocket))
    , m_blocking(other.m_blocking)
{
}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept
{
    if (this != &other) {
        close();
        m_socket = std::exchange(other.m_socket, kNoSocket);
        m_blocking = other.m_blocking;
    }
    return *this;
}

TcpStream::~TcpStream()
{
    close();
}

TcpListener::TcpListener(TcpListener&& other) noexcept
    : m_socket(std::exchange(other.m_socket, kNoSocket))
{
}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept
{
    if (this != &other) {
        close();
        m_socket = std::exchange(other.m_socket, kNoSocket);
    }
    return *this;
}

TcpListener::~TcpListener()
{
    close();
}

} // namespace nimbradock::os::io
