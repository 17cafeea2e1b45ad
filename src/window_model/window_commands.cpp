// Bodies of the commands about windows of other programs.

#include "window_model/window_commands.h"

namespace nimbradock::wm {
namespace {

CommandResult get_windows(const Args& args, WindowModel& windows)
{
    const auto with
        = args.optional_boolean("includeThumbnails").value_or(false) ? WithThumbnail::Yes : WithThumbnail::No;
    Json records = Json::array();
    for (const WindowInfo& info : windows.discovery.get_windows(with, windows.capture))
        records.push_back(to_json(info));
    return records;
}

} // namespace

void bind_window_commands(Dispatcher& dispatcher, WindowModel& windows)
{
    dispatcher.bind("get_windows", get_windows, windows);
    bind_window_action_commands(dispatcher, windows);
}

} // namespace nimbradock::wm
