#pragma once
// The main thread of `nimbradock serve`: main commands run here one after another in arrival
// order, as they do on a webview shell's main thread, while sockets and worker commands have
// threads of their own.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace nimbradock::shell::serve {

class MainQueue {
public:
    // Any thread. Tasks posted after the loop has ended never run.
    void post(std::function<void()> task);
    // Any thread: the loop ends with `code` once the task that runs now is done.
    void quit(int code);

    // Runs tasks until quit() or until `stop_requested` answers true (asked a few times a second,
    // so a signal handler's flag is seen); the exit code quit() gave, or 0.
    int run(const std::function<bool()>& stop_requested);

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::optional<int> m_quit_code;
    bool m_ended = false;
};

} // namespace nimbradock::shell::serve
