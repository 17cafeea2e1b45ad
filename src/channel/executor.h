#pragma once
// The async runtime of the command channel: a worker pool for worker commands and a blocking
// pool for bodies that wait on the system. The main thread only ever hands work to them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace nimbradock {

class ThreadPool {
public:
    // Starts `initial_threads`; when every thread is busy a new task starts another thread,
    // up to `max_threads`.
    ThreadPool(std::size_t initial_threads, std::size_t max_threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> task);

private:
    void run() noexcept;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::size_t m_max_threads;
    bool m_stopping = false;
};

class Executor {
public:
    Executor();

    // Runs a worker command's task.
    void spawn(std::function<void()> task) { m_workers.post(std::move(task)); }

    // Runs `body` on the blocking pool and waits for its value. Call only from a worker.
    template<typename F> std::invoke_result_t<F> run_blocking(F body)
    {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(body));
        auto result = task->get_future();
        m_blocking.post([task] { (*task)(); });
        return result.get();
    }

    // Starts `body` on the blocking pool without waiting.
    void spawn_blocking(std::function<void()> body) { m_blocking.post(std::move(body)); }

private:
    ThreadPool m_workers;
    ThreadPool m_blocking;
};

} // namespace nimbradock
