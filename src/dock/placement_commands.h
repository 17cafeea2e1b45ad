#pragma once
// The dock placement commands: where the dock window sits, how much of it shows, the screen
// reservation of its strip, and minimising and closing the dock window.

#include "channel/dispatcher.h"
#include "dock/dock_context.h"

namespace nimbradock {

void bind_placement_commands(Dispatcher& dispatcher, DockContext& dock);

} // namespace nimbradock
