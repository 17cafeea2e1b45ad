#include "browser_auth/connection.h"

#include "browser_auth/routes.h"
#include "net/response.h"
#include "net/timed_stream.h"

namespace nimbradock::browser_auth {
namespace {

net::Patience patience_until(const Attempt& attempt, std::chrono::steady_clock::time_point deadline)
{
    return net::Patience { .deadline = deadline,
        .now = [&attempt] { return attempt.clock->now(); },
        .stopped = [&attempt] { return attempt.should_end(); } };
}

} // namespace

std::optional<SignInMessage> serve_connection(net::ArrivedRequest request, Attempt& attempt)
{
    auto head = net::parse_request_head(request.received.head);
    if (!head)
        return std::nullopt; // no request line: closed without an answer
    const net::Patience body_patience = patience_until(attempt, request.accepted + kRequestDeadline);
    net::StreamSource source(request.stream, body_patience);
    const std::size_t length = net::content_length(*head, kRequestBodyLimit);
    std::string body = net::read_body(source, std::move(request.received.rest), length);
    RouteOutcome outcome = route_request(net::HttpRequest { std::move(*head), std::move(body) },
        AttemptIdentity { attempt.state, attempt.page, attempt.content_security_policy, attempt.port, &attempt.session,
            attempt.launch_code, attempt.launch_code_fresh() });
    // The page hears its answer before the waiter can end the process.
    net::send_within(request.stream, net::serialize_response(outcome.response),
        patience_until(attempt, attempt.clock->now() + kAnswerDeadline));
    request.stream.close();
    return std::move(outcome.message);
}

} // namespace nimbradock::browser_auth
