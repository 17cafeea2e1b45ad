#pragma once
// One listener's loop, the same for every loopback server: accept connections into the head
// gate, and serve each request whose head is complete on a thread of its own, at most `slots`
// at once. Requests beyond that wait in the gate until a thread is free.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "net/head_gate.h"
#include "os/io/socket.h"

namespace nimbradock::net {

struct ListenSettings {
    GateLimits gate;
    std::size_t slots = 8; // requests served at once
    std::chrono::milliseconds accept_poll { 25 }; // the pause when nothing is going on
};

struct ListenHooks {
    std::function<SteadyTime()> now = [] { return std::chrono::steady_clock::now(); };
    // Checked between rounds; the loop ends soon after it turns true.
    std::function<bool()> should_end;
    // Serves one request on its own thread; must not throw.
    std::function<void(ArrivedRequest)> serve;
};

// Runs until `hooks.should_end()` or the listener fails, then joins every thread it started.
// The listener must already be non-blocking. Returns the listener's failure, if any, as text.
std::string run_listen_loop(os::io::TcpListener& listener, const ListenSettings& settings, const ListenHooks& hooks);

} // namespace nimbradock::net
