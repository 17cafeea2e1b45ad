#include "browser_auth/server_loop.h"

#include <thread>

#include "browser_auth/http_request.h"
#include "browser_auth/routes.h"

namespace nimbradock::browser_auth {
namespace {

using os::io::AcceptResult;
using os::io::TcpStream;

class StreamSource final : public ByteSource {
public:
    explicit StreamSource(TcpStream& stream) noexcept
        : m_stream(stream)
    {
    }
    os::io::ReceiveResult receive(std::span<char> buffer) override { return m_stream.receive(buffer); }

private:
    TcpStream& m_stream;
};

// Reads, answers and closes one connection. Returns the message that ends the attempt, if any.
std::optional<SignInMessage> serve_connection(TcpStream stream, const Attempt& attempt)
{
    if (!stream.make_blocking() || !stream.set_receive_timeout(kReceiveTimeout))
        return std::nullopt;
    StreamSource source(stream);
    const auto request = read_request(source);
    if (!request)
        return std::nullopt; // incomplete head: closed without an answer
    RouteOutcome outcome = route_request(*request, AttemptIdentity { attempt.state, attempt.page, attempt.port });
    // The page hears its answer before the waiter can end the process.
    stream.send_all(serialize_response(outcome.response));
    stream.close();
    return std::move(outcome.message);
}

void serve_until_done(os::io::TcpListener& listener, Attempt& attempt, ResultChannel::Sender& sender)
{
    while (!attempt.should_end() && !attempt.lifetime_over()) {
        AcceptResult accepted = listener.accept();
        if (accepted.kind == AcceptResult::Kind::NoConnection) {
            std::this_thread::sleep_for(kAcceptPoll);
            continue;
        }
        if (accepted.kind == AcceptResult::Kind::Failed)
            return;
        if (auto message = serve_connection(std::move(accepted.stream), attempt)) {
            sender.send(std::move(*message));
            attempt.stop = true;
            return;
        }
    }
}

} // namespace

void run_server(
    os::io::TcpListener listener, const std::shared_ptr<Attempt>& attempt, ResultChannel::Sender sender) noexcept
{
    try {
        serve_until_done(listener, *attempt, sender);
    } catch (...) {
        // Out of memory in the middle of a request: this server ends, the other may go on.
    }
}

} // namespace nimbradock::browser_auth
