#include "shell/win32/main_thread_queue.h"

#include <cstdio>

namespace nimbradock::shell::win32 {
namespace {

constexpr const wchar_t* kClassName = L"NimbraDockMainThreadQueue";
constexpr UINT kRunQueued = WM_APP + 1;

} // namespace

MainThreadQueue::MainThreadQueue()
{
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    // A second queue in the same process finds the class registered already.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return;
    m_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, this);
}

MainThreadQueue::~MainThreadQueue()
{
    close();
    if (m_window)
        DestroyWindow(m_window);
}

void MainThreadQueue::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || !m_window)
            return;
        m_tasks.push_back(std::move(task));
    }
    PostMessageW(m_window, kRunQueued, 0, 0);
}

void MainThreadQueue::close()
{
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_tasks);
}

void MainThreadQueue::run_queued() noexcept
{
    while (true) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed || m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            task();
        } catch (...) {
            std::fputs("nimbradock: a main-thread task failed\n", stderr);
        }
    }
}

LRESULT CALLBACK MainThreadQueue::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kRunQueued) {
        if (auto* queue = reinterpret_cast<MainThreadQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            queue->run_queued();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace nimbradock::shell::win32
