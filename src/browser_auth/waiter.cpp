#include "browser_auth/waiter.h"

namespace nimbradock::browser_auth {
namespace {

std::expected<CallbackPayload, std::string> outcome_of(SignInMessage message)
{
    if (auto* payload = std::get_if<CallbackPayload>(&message))
        return std::move(*payload);
    return std::unexpected(std::move(std::get<std::string>(message)));
}

} // namespace

std::expected<CallbackPayload, std::string> wait_for_outcome(Attempt& attempt)
{
    if (attempt.cancel->load())
        return std::unexpected(std::string(kCancelledText));
    for (;;) {
        if (attempt.lifetime_over()) {
            attempt.stop = true;
            return std::unexpected(std::string(kTimeoutText));
        }
        ResultChannel::Received received = attempt.channel->receive_for(kResultPoll);
        if (auto* message = std::get_if<SignInMessage>(&received))
            return outcome_of(std::move(*message));
        // Servers that gave up at the end of the lifetime are a time-out, reported above.
        if (attempt.lifetime_over())
            continue;
        if (std::get<ResultChannel::Silence>(received) == ResultChannel::Silence::AllSendersGone
            || attempt.cancel->load()) {
            return std::unexpected(std::string(kCancelledText));
        }
    }
}

} // namespace nimbradock::browser_auth
