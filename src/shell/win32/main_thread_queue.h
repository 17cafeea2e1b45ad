#pragma once
// Hands work from any thread to the main thread's message loop: replies of worker commands,
// events for the page. A message-only window of its own receives the wake-up message, so work
// runs even while no dock window exists. Work posted once the queue is closed is dropped.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "os/win32/windows_api.h"

namespace nimbradock::shell::win32 {

class MainThreadQueue {
public:
    // On the main thread, before its message loop runs.
    MainThreadQueue();
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    bool ready() const { return m_window != nullptr; }

    // Any thread.
    void post(std::function<void()> task);
    // Main thread: nothing posted from now on runs; what is queued is dropped.
    void close();

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void run_queued() noexcept;

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    bool m_closed = false;
    HWND m_window = nullptr;
};

} // namespace nimbradock::shell::win32
