#pragma once
// The short-lived threads of the dock (the delayed re-fits of the dock window, the desktop-icon
// rearrangement): each runs on a thread of its own, and the owner joins whatever still runs
// before the state those threads use goes away.

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace nimbradock {

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    // Asks the running threads to stop and joins them.
    ~BackgroundThreads();
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    // Starts `body` on a new thread; false when no thread could be created (the body then never
    // runs). The stop token is set when the owner goes away. Exceptions from the body end it.
    bool spawn(std::function<void(std::stop_token)> body);

    // Joins every thread started so far, and those they start meanwhile.
    void wait_all();

private:
    struct Running {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::mutex m_mutex;
    std::vector<Running> m_running;
};

} // namespace nimbradock
