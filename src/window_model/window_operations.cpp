#include "window_model/window_operations.h"

namespace nimbradock::wm {

void force_foreground(os::Desktop& desktop, WindowHandle window)
{
    if (!desktop.is_window(window) || desktop.is_hung_app_window(window))
        return;
    const WindowHandle foreground = desktop.foreground_window();
    const os::ThreadId me = desktop.current_thread_id();
    const os::ThreadId target = desktop.window_thread_id(window);
    // Attaching to a hung thread would tie our input to a queue nobody reads.
    os::ThreadId foreground_thread = 0;
    if (desktop.is_window(foreground) && !desktop.is_hung_app_window(foreground))
        foreground_thread = desktop.window_thread_id(foreground);

    const bool attached_to_target
        = target != 0 && target != me && desktop.attach_thread_input(me, target, os::InputAttachment::Attach);
    const bool foreground_attached = foreground_thread != 0 && foreground_thread != target && foreground_thread != me
        && desktop.attach_thread_input(foreground_thread, me, os::InputAttachment::Attach);

    desktop.bring_window_to_top(window);
    desktop.set_foreground_window(window);

    if (attached_to_target)
        desktop.attach_thread_input(me, target, os::InputAttachment::Detach);
    if (foreground_attached)
        desktop.attach_thread_input(foreground_thread, me, os::InputAttachment::Detach);
}

bool window_behind_elevation_barrier(Discovery& discovery, WindowHandle window)
{
    return discovery.behind_elevation_barrier(discovery.desktop().window_process_id(window));
}

bool minimize_app_window(Discovery& discovery, WindowHandle window)
{
    os::Desktop& desktop = discovery.desktop();
    if (window_behind_elevation_barrier(discovery, window))
        return desktop.post_message(window, os::msg::kSysCommand, os::msg::kScMinimize, 0);
    return desktop.show_window_async(window, os::ShowCommand::Minimize);
}

} // namespace nimbradock::wm
