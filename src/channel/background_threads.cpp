#include "channel/background_threads.h"

#include <atomic>
#include <exception>

namespace nimbradock {

BackgroundThreads::~BackgroundThreads()
{
    {
        std::lock_guard lock(m_mutex);
        for (Running& running : m_running)
            running.thread.request_stop();
    }
    wait_all();
}

bool BackgroundThreads::spawn(std::function<void(std::stop_token)> body)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::vector<Running> finished;
    std::lock_guard lock(m_mutex);
    // Threads that have ended are joined here, so the list stays as short as what runs.
    std::erase_if(m_running, [&](Running& running) {
        if (!running.done->load())
            return false;
        finished.push_back(std::move(running));
        return true;
    });
    try {
        m_running.push_back({ std::jthread([body = std::move(body), done](std::stop_token stop) {
                                 try {
                                     body(std::move(stop));
                                 } catch (...) {
                                     // A short-lived job that fails ends quietly; nothing waits for its result.
                                 }
                                 done->store(true);
                             }),
            done });
    } catch (const std::exception&) {
        // No thread (or no room to record it): the body does not run.
        return false;
    }
    return true;
}

void BackgroundThreads::wait_all()
{
    for (;;) {
        std::vector<Running> running;
        {
            std::lock_guard lock(m_mutex);
            running.swap(m_running);
        }
        if (running.empty())
            return;
        // Joined without a stop request (a jthread going away would ask its thread to stop).
        for (Running& thread : running)
            thread.thread.join();
    }
}

} // namespace nimbradock
