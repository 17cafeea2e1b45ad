#include "browser_auth/server_loop.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "browser_auth/connection.h"

namespace nimbradock::browser_auth {
namespace {

using os::io::AcceptResult;
using os::io::TcpStream;

// The threads of the connections being served. Finished ones are joined as the loop goes;
// the rest are joined when the server ends, so no thread outlives its server.
class ConnectionThreads {
public:
    // Room for every thread up front, so that recording a started thread cannot fail.
    ConnectionThreads() { m_running.reserve(kConnectionsPerListener); }
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;
    ~ConnectionThreads() { join_all(); }

    bool full()
    {
        join_finished();
        return m_running.size() >= kConnectionsPerListener;
    }

    // Serves the connection on a thread of its own; without a thread it is closed unanswered.
    void start(TcpStream stream, Attempt& attempt, ResultChannel::Sender& sender)
    {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        try {
            std::thread thread([stream = std::move(stream), &attempt, &sender, finished]() mutable noexcept {
                serve_and_report(std::move(stream), attempt, sender);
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

    static void serve_and_report(TcpStream stream, Attempt& attempt, ResultChannel::Sender& sender) noexcept
    {
        try {
            if (auto message = serve_connection(std::move(stream), attempt)) {
                sender.send(std::move(*message));
                attempt.stop = true;
            }
        } catch (...) {
            // Out of memory in the middle of a request: this connection is dropped, others go on.
        }
    }

    void join_finished()
    {
        std::erase_if(m_running, [](Running& running) {
            if (!running.finished->load())
                return false;
            running.thread.join();
            return true;
        });
    }

    std::vector<Running> m_running;
};

void serve_until_done(os::io::TcpListener& listener, Attempt& attempt, ResultChannel::Sender& sender)
{
    ConnectionThreads connections;
    while (!attempt.should_end() && !attempt.lifetime_over()) {
        // At the cap, further connections wait in the listener's queue for a free place.
        if (connections.full()) {
            std::this_thread::sleep_for(kAcceptPoll);
            continue;
        }
        AcceptResult accepted = listener.accept();
        if (accepted.kind == AcceptResult::Kind::NoConnection) {
            std::this_thread::sleep_for(kAcceptPoll);
            continue;
        }
        if (accepted.kind == AcceptResult::Kind::Failed)
            break;
        connections.start(std::move(accepted.stream), attempt, sender);
    }
    // The connections see the attempt's end within a wait slice; a listener that failed leaves
    // its connections to finish within their deadlines.
    connections.join_all();
}

} // namespace

void run_server(
    os::io::TcpListener listener, const std::shared_ptr<Attempt>& attempt, ResultChannel::Sender sender) noexcept
{
    try {
        serve_until_done(listener, *attempt, sender);
    } catch (...) {
        // Out of memory while starting a connection: this server ends (its connections were
        // joined on the way out), the other may go on.
    }
}

} // namespace nimbradock::browser_auth
