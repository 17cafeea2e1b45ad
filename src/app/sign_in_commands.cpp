// Bodies of the sign-in commands: the browser sign-in through the loopback server.

#include "browser_auth/browser_sign_in.h"
#include "lib/commands/register.h"

namespace nimbradock {
namespace {

CommandResult start_browser_google_auth(const Args& args, AppContext& app)
{
    // The table has already checked the six fields, so this cannot fail.
    auto config = browser_auth::decode_firebase_web_config(args.object("config"));
    if (!config)
        return std::unexpected(config.error());
    return app.executor.run_blocking([&config] {
        browser_auth::SystemUrlOpener opener;
        return browser_auth::start_browser_google_auth(*config, opener);
    });
}

CommandResult cancel_browser_google_auth(const Args&, AppContext&)
{
    browser_auth::cancel_browser_google_auth();
    return Json(nullptr);
}

} // namespace

void bind_sign_in_commands(Dispatcher& dispatcher)
{
    dispatcher.bind("start_browser_google_auth", start_browser_google_auth);
    dispatcher.bind("cancel_browser_google_auth", cancel_browser_google_auth);
}

} // namespace nimbradock
