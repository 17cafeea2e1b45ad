#include "browser_auth/state_value.h"

#include "os/io/secure_random.h"

namespace nimbradock::browser_auth {

std::expected<std::string, std::string> make_state_value()
{
    return os::io::secure_random_hex(kStateBytes);
}

std::string format_state_value(const std::array<std::byte, kStateBytes>& bytes)
{
    return os::io::hex_text(bytes);
}

} // namespace nimbradock::browser_auth
