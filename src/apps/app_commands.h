#pragma once
// The commands of the installed programs: the catalogue, their icons, and launching.

#include "apps/apps_context.h"
#include "channel/dispatcher.h"

namespace nimbradock::apps {

void bind_app_commands(Dispatcher& dispatcher, AppsContext& apps);

} // namespace nimbradock::apps
