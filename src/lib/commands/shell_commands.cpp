// Bodies of the commands that act on the dock window itself through the shell.

#include "lib/commands/register.h"

namespace nimbradock {
namespace {

CommandResult close_manager(const Args&, AppContext& app)
{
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
