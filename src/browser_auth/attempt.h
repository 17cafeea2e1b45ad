#pragma once
// What one sign-in attempt shares between the command, its servers and its waiter.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "browser_auth/result_channel.h"
#include "browser_auth/session_cookie.h"

namespace nimbradock::browser_auth {

inline constexpr std::chrono::seconds kAttemptLifetime { 300 };
// The address the browser is opened on carries a one-time launch code, exchanged for the session
// cookie by the first page load within this time (a browser that has to start first included).
inline constexpr std::chrono::seconds kLaunchCodeLifetime { 60 };
inline constexpr std::chrono::milliseconds kAcceptPoll { 30 };
inline constexpr std::chrono::milliseconds kResultPoll { 120 };
// A connection has kHeadDeadline from its acceptance for its whole head and kRequestDeadline for
// its head and body, however the bytes trickle in, and kAnswerDeadline for taking our answer.
inline constexpr std::chrono::milliseconds kHeadDeadline { 2000 };
inline constexpr std::chrono::milliseconds kRequestDeadline { 3000 };
inline constexpr std::chrono::milliseconds kAnswerDeadline { 3000 };
inline constexpr std::size_t kRequestHeadLimit = 65536; // bytes of a head with its empty line
inline constexpr std::size_t kRequestBodyLimit = 65536; // bytes after it
// Requests served at once per listener, each once its head is complete. Connections still
// sending their heads wait before that, up to kWaitingConnectionsPerListener, the oldest closed
// when more come, so idle sockets never keep the page's own requests out.
inline constexpr std::size_t kConnectionsPerListener = 8;
inline constexpr std::size_t kWaitingConnectionsPerListener = 32;

inline constexpr std::string_view kTimeoutText = "Quá thời gian chờ đăng nhập Google trên trình duyệt.";

// The attempt's sense of time; tests move it forward to reach the lifetime without waiting.
class AttemptClock {
public:
    virtual ~AttemptClock() = default;
    virtual std::chrono::steady_clock::time_point now() const noexcept = 0;
};

class SteadyAttemptClock final : public AttemptClock {
public:
    std::chrono::steady_clock::time_point now() const noexcept override { return std::chrono::steady_clock::now(); }
};

using CancelFlag = std::atomic<bool>;

struct Attempt {
    explicit Attempt(std::string session_value)
        : session(std::move(session_value))
    {
    }

    std::string page;
    std::string content_security_policy; // sent with the page
    std::string state;
    std::string launch_code;
    SessionCookie session;
    std::uint16_t port = 0;
    std::shared_ptr<ResultChannel> channel = ResultChannel::create();
    std::atomic<bool> stop { false };
    // Shared with the active sign-in slot, through which the dock cancels.
    std::shared_ptr<CancelFlag> cancel = std::make_shared<CancelFlag>(false);
    std::shared_ptr<const AttemptClock> clock;
    // Servers and waiter measure the lifetime from this one instant, so that when the servers
    // give up the waiter reports the time-out rather than a cancellation.
    std::chrono::steady_clock::time_point started;

    bool should_end() const noexcept { return stop.load() || cancel->load(); }
    bool lifetime_over() const noexcept { return clock->now() - started >= kAttemptLifetime; }
    bool launch_code_fresh() const noexcept { return clock->now() - started < kLaunchCodeLifetime; }
};

} // namespace nimbradock::browser_auth
