#include "browser_auth/server_loop.h"

#include "browser_auth/connection.h"
#include "net/listen_loop.h"

namespace nimbradock::browser_auth {

void run_server(
    os::io::TcpListener listener, const std::shared_ptr<Attempt>& attempt, ResultChannel::Sender sender) noexcept
{
    Attempt& shared = *attempt;
    const net::ListenSettings settings {
        .gate = { .waiting_cap = kWaitingConnectionsPerListener,
            .head_limit = kRequestHeadLimit,
            .head_deadline = kHeadDeadline },
        .slots = kConnectionsPerListener,
        .accept_poll = kAcceptPoll,
    };
    const net::ListenHooks hooks {
        .now = [&shared] { return shared.clock->now(); },
        .should_end = [&shared] { return shared.should_end() || shared.lifetime_over(); },
        .serve =
            [&shared, &sender](net::ArrivedRequest request) noexcept {
                try {
                    if (auto message = serve_connection(std::move(request), shared)) {
                        sender.send(std::move(*message));
                        shared.stop = true;
                    }
                } catch (...) {
                    // Out of memory in the middle of a request: this connection is dropped, others go on.
                }
            },
    };
    try {
        net::run_listen_loop(listener, settings, hooks);
    } catch (...) {
        // Out of memory while starting a connection: this server ends (its connections were
        // joined on the way out), the other may go on.
    }
}

} // namespace nimbradock::browser_auth
