#include "window_model/window_operations.h"

namespace nimbradock::wm {

void force_foreground(os::WindowQueries& queries, os::WindowActions& actions, WindowHandle window)
{
    if (!queries.is_window(window) || actions.is_hung_app_window(window))
        return;
    const WindowHandle foreground = queries.foreground_window();
    const os::ThreadId me = actions.current_thread_id();
    const os::ThreadId target = actions.window_thread_id(window);
    // Attaching to a hung thread would tie our input to a queue nobody reads.
    os::ThreadId foreground_thread = 0;
    if (queries.is_window(foreground) && !actions.is_hung_app_window(foreground))
        foreground_thread = actions.window_thread_id(foreground);

    const bool attached_to_target
        = target != 0 && target != me && actions.attach_thread_input(me, target, os::InputAttachment::Attach);
    const bool foreground_attached = foreground_thread != 0 && foreground_thread != target && foreground_thread != me
        && actions.attach_thread_input(foreground_thread, me, os::InputAttachment::Attach);

    actions.bring_window_to_top(window);
    actions.set_foreground_window(window);

    if (attached_to_target)
        actions.attach_thread_input(me, target, os::InputAttachment::Detach);
    if (foreground_attached)
        actions.attach_thread_input(foreground_thread, me, os::InputAttachment::Detach);
}

bool window_behind_elevation_barrier(Discovery& discovery, WindowHandle window)
{
    return discovery.behind_elevation_barrier(discovery.processes().window_process_id(window));
}

bool minimize_app_window(Discovery& discovery, os::WindowActions& actions, WindowHandle window)
{
    if (window_behind_elevation_barrier(discovery, window))
        return actions.post_message(window, os::msg::kSysCommand, os::msg::kScMinimize, 0);
    return actions.show_window_async(window, os::ShowCommand::Minimize);
}

} // namespace nimbradock::wm
