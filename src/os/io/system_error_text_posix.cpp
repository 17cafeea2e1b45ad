#include <cstring>

#include "os/io/system_error_text.h"

namespace nimbradock::os::io {

std::string system_error_text(int code)
{
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may or may not live in our buffer.
    return std::string(strerror_r(code, buffer, sizeof buffer));
}

} // namespace nimbradock::os::io
