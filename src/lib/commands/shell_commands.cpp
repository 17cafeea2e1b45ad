// Bodies of the commands that act on the dock window itself through the shell.

#include "lib/app_bar.h"
#include "lib/commands/register.h"

namespace nimbradock {
namespace {

CommandResult close_manager(const Args&, AppContext& app)
{
    // The reservation goes first: once the window is gone nothing would remove it.
    release_app_bar(app);
    if (app.shell)
        app.shell->close_dock_window();
    return Json(nullptr);
}

}  // namespace

void bind_shell_commands(Dispatcher& dispatcher)
{
    dispatcher.bind("close_manager", close_manager);
}

}  // namespace nimbradock
