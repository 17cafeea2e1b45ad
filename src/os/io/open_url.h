#pragma once
// Opens an address in the user's default browser, the way the desktop does.

#include <expected>
#include <string>

namespace nimbradock::os::io {

// Linux: runs `xdg-open URL` (which honours $BROWSER); Windows: the shell's "open" verb.
// The address is handed over as one argument and never reaches a command interpreter.
std::expected<void, std::string> open_url(const std::string& url);

} // namespace nimbradock::os::io
