// Bodies of the application shell's commands: tray mode, the global shortcuts, the screen tools
// and autostart.

#include "app/command_bindings.h"
#include "app/screen_tools.h"

namespace nimbradock {
namespace {

CommandResult null_or_error(const std::expected<void, std::string>& done)
{
    if (!done)
        return std::unexpected(done.error());
    return Json(nullptr);
}

CommandResult set_tray_mode_command(const Args& args, AppContext& app)
{
    return null_or_error(set_tray_mode(app.tray, app.dock.window_control, args.boolean("enabled"),
        args.optional_text("toggleLabel"), args.optional_text("quitLabel")));
}

CommandResult set_shortcut(const Args& args, AppContext& app)
{
    return null_or_error(app.shortcuts.set(args.text("action"), args.optional_text("shortcut"), app.shortcut_system));
}

CommandResult start_screen_snip_command(const Args&, AppContext& app)
{
    return null_or_error(start_screen_snip(app.desktop));
}

CommandResult start_screen_record_command(const Args&, AppContext& app)
{
    return null_or_error(start_screen_record(app.desktop));
}

CommandResult get_autostart(const Args&, AppContext& app)
{
    auto registered = app.autostart->is_registered();
    if (!registered)
        return std::unexpected(registered.error());
    return Json(*registered);
}

CommandResult set_autostart(const Args& args, AppContext& app)
{
    auto changed = args.boolean("enabled") ? app.autostart->register_program() : app.autostart->unregister_program();
    if (!changed)
        return std::unexpected(changed.error());
    // The answer is the state as the system now holds it, not the state asked for.
    return get_autostart(args, app);
}

} // namespace

void bind_facility_commands(Dispatcher& dispatcher, AppContext& app)
{
    dispatcher.bind("set_tray_mode", set_tray_mode_command, app);
    dispatcher.bind("set_shortcut", set_shortcut, app);
    dispatcher.bind("start_screen_snip", start_screen_snip_command, app);
    dispatcher.bind("start_screen_record", start_screen_record_command, app);
    dispatcher.bind("get_autostart", get_autostart, app);
    dispatcher.bind("set_autostart", set_autostart, app);
}

} // namespace nimbradock
