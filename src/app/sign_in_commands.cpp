// Bodies of the sign-in commands: the browser sign-in through the loopback server.

#include "app/command_bindings.h"
#include "browser_auth/browser_sign_in.h"

namespace nimbradock {
namespace {

CommandResult start_browser_google_auth(const Args& args, Executor& executor)
{
    // The table has already checked the six fields, so this cannot fail.
    auto config = browser_auth::decode_firebase_web_config(args.object("config"));
    if (!config)
        return std::unexpected(config.error());
    return executor.run_blocking([&config] {
        browser_auth::SystemUrlOpener opener;
        return browser_auth::start_browser_google_auth(*config, opener);
    });
}

} // namespace

void bind_sign_in_commands(Dispatcher& dispatcher, Executor& executor)
{
    dispatcher.bind("start_browser_google_auth", start_browser_google_auth, executor);
    dispatcher.bind("cancel_browser_google_auth", [](const Args&) -> CommandResult {
        browser_auth::cancel_browser_google_auth();
        return Json(nullptr);
    });
}

} // namespace nimbradock
