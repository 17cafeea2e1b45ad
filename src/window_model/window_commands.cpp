// Bodies of the commands about windows of other programs.

#include "lib/commands/register.h"

namespace nimbradock {
namespace {

CommandResult get_windows(const Args& args, AppContext& app)
{
    const auto with = args.optional_boolean("includeThumbnails").value_or(false) ? wm::WithThumbnail::Yes : wm::WithThumbnail::No;
    Json records = Json::array();
    for (const wm::WindowInfo& info : app.discovery.get_windows(with, *app.pictures))
        records.push_back(wm::to_json(info));
    return records;
}

}  // namespace

void bind_window_commands(Dispatcher& dispatcher)
{
    dispatcher.bind("get_windows", get_windows);
}

}  // namespace nimbradock
