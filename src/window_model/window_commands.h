#pragma once
// The commands about windows of other programs: the window list, their pictures, the actions on
// them and how they are stacked.

#include "channel/dispatcher.h"
#include "window_model/window_model.h"

namespace nimbradock::wm {

// Every command below; the window list here, the rest through bind_window_action_commands.
void bind_window_commands(Dispatcher& dispatcher, WindowModel& windows);
// Activate, minimise, close, minimise all, the foreground, topmost and stacking questions, and
// thumbnails on request.
void bind_window_action_commands(Dispatcher& dispatcher, WindowModel& windows);

} // namespace nimbradock::wm
