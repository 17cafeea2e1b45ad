#pragma once
// What the dock does to other windows: show states, placement, Z order, the foreground (with the
// thread input it takes to get it) and the messages it sends or posts.

#include <chrono>
#include <cstdint>
#include <optional>

#include "os/types.h"
#include "os/window_manipulation.h"

namespace nimbradock::os {

class WindowActions {
public:
    virtual ~WindowActions() = default;

    // ShowWindow: whether the window was visible before.
    virtual bool show_window(WindowHandle window, ShowCommand command) = 0;
    // ShowWindowAsync: whether the request was posted.
    virtual bool show_window_async(WindowHandle window, ShowCommand command) = 0;
    // SetWindowPos with `rect` as position and size; `insert_after` is a window or one of
    // insert_after::. Flags are swp:: bits.
    virtual bool set_window_pos(WindowHandle window, WindowHandle insert_after, const Rect& rect, std::uint32_t flags)
        = 0;
    virtual bool bring_window_to_top(WindowHandle window) = 0;
    virtual std::optional<WindowPlacement> window_placement(WindowHandle window) = 0;
    virtual bool set_window_placement(WindowHandle window, const WindowPlacement& placement) = 0;

    virtual bool set_foreground_window(WindowHandle window) = 0;
    virtual bool allow_set_foreground_window(ProcessId pid) = 0;
    // GetCurrentThreadId.
    virtual ThreadId current_thread_id() = 0;
    // The thread that created the window (GetWindowThreadProcessId's result); 0 when gone.
    virtual ThreadId window_thread_id(WindowHandle window) = 0;
    virtual bool attach_thread_input(ThreadId thread, ThreadId attach_to, InputAttachment how) = 0;

    virtual bool is_hung_app_window(WindowHandle window) = 0;
    // PostMessageW.
    virtual bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
        = 0;
    // SendMessageTimeoutW: the message's result, nothing when the call returns 0 (timed out,
    // the window is hung, or it failed).
    virtual std::optional<std::intptr_t> send_message_timeout(WindowHandle window, std::uint32_t message,
        std::uintptr_t wparam, std::intptr_t lparam, std::uint32_t flags, std::chrono::milliseconds timeout)
        = 0;
};

} // namespace nimbradock::os
