#include "channel/executor.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace nimbradock {

ThreadPool::ThreadPool(std::size_t initial_threads, std::size_t max_threads)
    : m_max_threads(std::max(initial_threads, max_threads))
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < initial_threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ThreadPool::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_idle < m_tasks.size() && m_threads.size() < m_max_threads)
            m_threads.emplace_back([this] { run(); });
    }
    m_wake.notify_one();
}

void ThreadPool::run() noexcept
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        --m_idle;
        if (m_tasks.empty())
            return;
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "background task failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "background task failed\n");
        }
        lock.lock();
    }
}

Executor::Executor()
    : m_workers(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8), 8)
    , m_blocking(1, 64)
{
}

} // namespace nimbradock
