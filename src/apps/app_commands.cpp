// Bodies of the commands of installed programs. Each waits on the file system, the shell or the
// launched program, so the work runs on the blocking pool.

#include "apps/app_commands.h"

#include "apps/installed_apps.h"
#include "apps/launch.h"

namespace nimbradock::apps {
namespace {

CommandResult list_installed_apps(const Args&, AppsContext& apps)
{
    return apps.executor.run_blocking([&apps] {
        Json list = Json::array();
        for (const InstalledApp& app : apps::list_installed_apps(apps.desktop.programs))
            list.push_back(to_json(app));
        return list;
    });
}

CommandResult get_app_icons(const Args& args, AppsContext& apps)
{
    const std::vector<std::string>& paths = args.texts("paths");
    return apps.executor.run_blocking([&apps, &paths] {
        ShellFileIcons shell_icons(apps.desktop);
        return app_icons(apps.icons, shell_icons, paths);
    });
}

CommandResult launch_program_at(const Args& args, AppsContext& apps)
{
    LaunchRequest request { args.text("cmd"), args.optional_integer("topBarHeight"),
        args.optional_position("position") };
    // The dock is on its way back to its bar before anything starts.
    apps.dock.state.update([](DockPlacement& p) { p.expanded = false; });
    return Json(apps.executor.run_blocking([&apps, &request] { return launch_program(apps, request); }));
}

} // namespace

void bind_app_commands(Dispatcher& dispatcher, AppsContext& apps)
{
    dispatcher.bind("list_installed_apps", list_installed_apps, apps);
    dispatcher.bind("get_app_icons", get_app_icons, apps);
    dispatcher.bind("launch_program_at", launch_program_at, apps);
}

} // namespace nimbradock::apps
