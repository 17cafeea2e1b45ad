#include "idle_sockets.h"

#include <array>
#include <chrono>
#include <vector>

namespace nimbradock::net::testing {

using namespace std::chrono_literals;
using os::io::ReceiveResult;

IdleSockets::IdleSockets(os::io::LoopbackAddress address, std::uint16_t port, std::size_t count)
    : m_thread([this, address, port, count] { hold(address, port, count); })
{
}

IdleSockets::~IdleSockets()
{
    m_stop = true;
    m_thread.join();
}

bool IdleSockets::wait_all_open()
{
    for (int i = 0; i < 1000 && !m_all_open.load(); ++i)
        std::this_thread::sleep_for(10ms);
    return m_all_open.load();
}

void IdleSockets::hold(os::io::LoopbackAddress address, std::uint16_t port, std::size_t count)
{
    std::vector<os::io::TcpStream> sockets(count);
    std::array<char, 512> chunk {};
    while (!m_stop.load()) {
        std::size_t open = 0;
        for (os::io::TcpStream& socket : sockets) {
            if (socket.is_open()) {
                const ReceiveResult result = socket.receive(chunk);
                if (result.kind == ReceiveResult::Kind::Closed || result.kind == ReceiveResult::Kind::Failed) {
                    socket.close();
                    ++m_closed;
                }
            }
            if (!socket.is_open()) {
                if (auto connected = os::io::TcpStream::connect(address, port);
                    connected && connected->make_non_blocking())
                    socket = std::move(*connected);
            }
            if (socket.is_open())
                ++open;
        }
        if (open == count)
            m_all_open = true;
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace nimbradock::net::testing
