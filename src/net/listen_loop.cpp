#include "net/listen_loop.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace nimbradock::net {
namespace {

using os::io::AcceptResult;

// How often connections waiting in the gate are read while any wait.
constexpr std::chrono::milliseconds kGatePoll { 5 };
// Connections accepted in one round before the waiting ones are read again.
constexpr int kAcceptsPerRound = 16;

// The threads of the requests being served. Finished ones are joined as the loop goes; the rest
// are joined when the loop ends, so no thread outlives its server.
class ConnectionThreads {
public:
    // Room for every thread up front, so that recording a started thread cannot fail.
    explicit ConnectionThreads(std::size_t slots)
        : m_slots(slots)
    {
        m_running.reserve(slots);
    }
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;
    ~ConnectionThreads() { join_all(); }

    bool full()
    {
        join_finished();
        return m_running.size() >= m_slots;
    }

    // Serves the request on a thread of its own; without a thread it is closed unanswered.
    void start(ArrivedRequest request, const std::function<void(ArrivedRequest)>& serve)
    {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        try {
            std::thread thread([request = std::move(request), &serve, finished]() mutable noexcept {
                serve(std::move(request));
                finished->store(true);
            });
            m_running.push_back({ std::move(thread), std::move(finished) });
        } catch (const std::system_error&) {
            // The lambda, and the stream in it, are gone already.
        }
    }

    void join_all()
    {
        for (Running& running : m_running)
            running.thread.join();
        m_running.clear();
    }

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void join_finished()
    {
        std::erase_if(m_running, [](Running& running) {
            if (!running.finished->load())
                return false;
            running.thread.join();
            return true;
        });
    }

    std::size_t m_slots;
    std::vector<Running> m_running;
};

} // namespace

std::string run_listen_loop(os::io::TcpListener& listener, const ListenSettings& settings, const ListenHooks& hooks)
{
    ConnectionThreads threads(settings.slots);
    HeadGate gate(settings.gate);
    std::string failure;
    while (!hooks.should_end()) {
        bool busy = false;
        for (int round = 0; round < kAcceptsPerRound; ++round) {
            AcceptResult accepted = listener.accept();
            if (accepted.kind == AcceptResult::Kind::NoConnection)
                break;
            if (accepted.kind == AcceptResult::Kind::Failed) {
                failure = accepted.error.empty() ? std::string("the listener failed") : accepted.error;
                break;
            }
            gate.admit(std::move(accepted.stream), hooks.now());
            busy = true;
        }
        if (!failure.empty())
            break;
        gate.poll(hooks.now());
        while (!threads.full()) {
            auto request = gate.take();
            if (!request)
                break;
            threads.start(std::move(*request), hooks.serve);
            busy = true;
        }
        if (!busy)
            std::this_thread::sleep_for(gate.size() > 0 ? kGatePoll : settings.accept_poll);
    }
    // The requests being served see the end within a wait slice; a listener that failed leaves
    // them to finish within their deadlines.
    threads.join_all();
    return failure;
}

} // namespace nimbradock::net
