#include "shell/serve/main_queue.h"

#include <chrono>
#include <cstdio>

namespace nimbradock::shell::serve {
namespace {

constexpr auto kStopCheck = std::chrono::milliseconds(100);

} // namespace

void MainQueue::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void MainQueue::quit(int code)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_quit_code)
            m_quit_code = code;
    }
    m_wake.notify_one();
}

int MainQueue::run(const std::function<bool()>& stop_requested)
{
    std::unique_lock lock(m_mutex);
    while (!m_quit_code && !stop_requested()) {
        if (m_tasks.empty()) {
            m_wake.wait_for(lock, kStopCheck);
            continue;
        }
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            std::fputs("nimbradock serve: a main-thread task failed\n", stderr);
        }
        lock.lock();
    }
    m_ended = true;
    m_tasks.clear();
    return m_quit_code.value_or(0);
}

} // namespace nimbradock::shell::serve
