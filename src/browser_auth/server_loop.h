#pragma once
// One listener of the sign-in: the loopback listen loop with the attempt's limits, until the
// attempt ends.

#include <memory>

#include "browser_auth/attempt.h"
#include "os/io/socket.h"

namespace nimbradock::browser_auth {

// Runs on its own thread. The listener must already be non-blocking. Returns once every
// connection thread it started has been joined; dropping `sender` then tells the waiter this
// server is gone.
void run_server(
    os::io::TcpListener listener, const std::shared_ptr<Attempt>& attempt, ResultChannel::Sender sender) noexcept;

} // namespace nimbradock::browser_auth
