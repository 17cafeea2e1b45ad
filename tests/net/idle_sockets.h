#pragma once
// Connections that send nothing, reopened as soon as the server closes them: what a client that
// wants to take a loopback server's connection slots does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "os/io/socket.h"

namespace nimbradock::net::testing {

class IdleSockets {
public:
    // Opens `count` connections to the port and keeps them open until destroyed.
    IdleSockets(os::io::LoopbackAddress address, std::uint16_t port, std::size_t count);
    IdleSockets(const IdleSockets&) = delete;
    IdleSockets& operator=(const IdleSockets&) = delete;
    ~IdleSockets();

    // True once all of them were open at the same moment (generous bound).
    bool wait_all_open();
    // How many times the server closed one of them.
    std::size_t closed_by_server() const { return m_closed.load(); }

private:
    void hold(os::io::LoopbackAddress address, std::uint16_t port, std::size_t count);

    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_all_open { false };
    std::atomic<std::size_t> m_closed { 0 };
    std::thread m_thread;
};

} // namespace nimbradock::net::testing
