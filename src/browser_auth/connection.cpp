#include "browser_auth/connection.h"

#include <algorithm>

#include "browser_auth/http_request.h"
#include "browser_auth/routes.h"

namespace nimbradock::browser_auth {
namespace {

using os::io::ReceiveResult;
using os::io::SendResult;
using os::io::TcpStream;
using os::io::WaitResult;
using Instant = std::chrono::steady_clock::time_point;

// How long one wait on the socket may last: short enough that a connection notices the end
// of its attempt about as soon as the listener does.
std::chrono::milliseconds wait_slice(const Attempt& attempt, Instant deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - attempt.clock->now());
    return std::clamp(left, std::chrono::milliseconds { 1 }, kAcceptPoll);
}

// The connection's bytes until its deadline: a receive that would block waits for more, and
// the deadline or the end of the attempt reads as a time-out.
class DeadlineSource final : public ByteSource {
public:
    DeadlineSource(TcpStream& stream, const Attempt& attempt, Instant deadline) noexcept
        : m_stream(stream)
        , m_attempt(attempt)
        , m_deadline(deadline)
    {
    }

    ReceiveResult receive(std::span<char> buffer) override
    {
        for (;;) {
            if (m_attempt.should_end() || m_attempt.clock->now() >= m_deadline)
                return { ReceiveResult::Kind::TimedOut, 0, {} };
            ReceiveResult result = m_stream.receive(buffer);
            if (result.kind != ReceiveResult::Kind::WouldBlock)
                return result;
            if (m_stream.wait(os::io::Readiness::Readable, wait_slice(m_attempt, m_deadline)) == WaitResult::Failed)
                return { ReceiveResult::Kind::Failed, 0, {} };
        }
    }

private:
    TcpStream& m_stream;
    const Attempt& m_attempt;
    Instant m_deadline;
};

// Sends as much of the answer as the client takes before the deadline; whether all of it went.
bool send_answer(TcpStream& stream, std::string_view bytes, const Attempt& attempt)
{
    const Instant deadline = attempt.clock->now() + kAnswerDeadline;
    while (!bytes.empty()) {
        if (attempt.should_end() || attempt.clock->now() >= deadline)
            return false;
        const SendResult sent = stream.send_some(bytes);
        if (sent.kind == SendResult::Kind::Failed)
            return false;
        if (sent.kind == SendResult::Kind::Sent) {
            bytes.remove_prefix(std::min(sent.size, bytes.size()));
            continue;
        }
        if (stream.wait(os::io::Readiness::Writable, wait_slice(attempt, deadline)) == WaitResult::Failed)
            return false;
    }
    return true;
}

} // namespace

std::optional<SignInMessage> serve_connection(TcpStream stream, Attempt& attempt)
{
    const Instant deadline = attempt.clock->now() + kRequestDeadline;
    if (!stream.make_non_blocking())
        return std::nullopt;
    DeadlineSource source(stream, attempt, deadline);
    const auto request = read_request(source);
    if (!request)
        return std::nullopt; // incomplete head: closed without an answer
    RouteOutcome outcome = route_request(*request,
        AttemptIdentity { attempt.state, attempt.page, attempt.content_security_policy, attempt.port, &attempt.session,
            attempt.launch_code, attempt.launch_code_fresh() });
    // The page hears its answer before the waiter can end the process.
    send_answer(stream, serialize_response(outcome.response), attempt);
    stream.close();
    return std::move(outcome.message);
}

} // namespace nimbradock::browser_auth
