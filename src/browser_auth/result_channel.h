#pragma once
// The channel from an attempt's servers to its waiter. It knows how many servers still hold a
// sender, so the waiter can tell "nothing yet" from "nobody left to answer".

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <variant>

#include "browser_auth/sign_in_payloads.h"

namespace nimbradock::browser_auth {

class ResultChannel : public std::enable_shared_from_this<ResultChannel> {
public:
    // Held by one server for its lifetime; dropping it tells the waiter that server is gone.
    class Sender {
    public:
        Sender() = default;
        explicit Sender(std::shared_ptr<ResultChannel> channel) noexcept;
        Sender(Sender&& other) noexcept = default;
        Sender& operator=(Sender&& other) noexcept;
        Sender(const Sender&) = delete;
        Sender& operator=(const Sender&) = delete;
        ~Sender();

        void send(SignInMessage message);

    private:
        void release() noexcept;
        std::shared_ptr<ResultChannel> m_channel;
    };

    enum class Silence { TimedOut, AllSendersGone };
    using Received = std::variant<SignInMessage, Silence>;

    static std::shared_ptr<ResultChannel> create() { return std::shared_ptr<ResultChannel>(new ResultChannel()); }

    Sender make_sender();
    // The next message, or why none came within the timeout. Returns at once when every
    // sender is gone and nothing is queued.
    Received receive_for(std::chrono::milliseconds timeout);

private:
    ResultChannel() = default;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SignInMessage> m_queue;
    int m_senders = 0;
};

} // namespace nimbradock::browser_auth
