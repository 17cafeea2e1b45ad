#pragma once
// The two screen tools of the dock's toolbar: they start the system's screen-snip and
// screen-recording tools by injecting the tools' key combinations.

#include <expected>
#include <string>

#include "os/input.h"

namespace nimbradock {

// Win+Shift+S; when the system does not take all six inputs, the snip tool is started through
// "explorer.exe ms-screenclip:" instead. Fails with the system's text when that cannot start.
std::expected<void, std::string> start_screen_snip(os::Input& input);

// Win+Shift+R; there is no fallback: fails with "Could not send the recording shortcut".
std::expected<void, std::string> start_screen_record(os::Input& input);

} // namespace nimbradock
