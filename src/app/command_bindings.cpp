#include "app/command_bindings.h"

#include "app/sim_commands.h"
#include "app/version.h"
#include "apps/app_commands.h"
#include "dock/placement_commands.h"
#include "tiling/tiling_commands.h"
#include "window_model/window_commands.h"

namespace nimbradock {

void bind_all_commands(Dispatcher& dispatcher, AppContext& app)
{
    wm::bind_window_commands(dispatcher, app.windows);
    bind_placement_commands(dispatcher, app.dock);
    bind_facility_commands(dispatcher, app);
    tiling::bind_tiling_commands(dispatcher, app.tiling);
    apps::bind_app_commands(dispatcher, app.apps);
    bind_sign_in_commands(dispatcher, app.executor);
    dispatcher.bind("shell:app_version", [](const Args&) -> CommandResult { return Json(kVersion); });
    dispatcher.bind("shell:desktop_kind", [&app](const Args&) -> CommandResult { return Json(app.desktop.kind()); });
    if (auto* sim = dynamic_cast<os::sim::SimDesktop*>(&app.desktop))
        bind_sim_commands(dispatcher, *sim);
}

} // namespace nimbradock
