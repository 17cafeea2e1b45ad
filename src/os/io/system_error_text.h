#pragma once
// The operating system's own text for an error number (errno, or a Winsock/Win32 code).

#include <string>

namespace nimbradock::os::io {

std::string system_error_text(int code);

} // namespace nimbradock::os::io
