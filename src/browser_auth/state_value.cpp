#include "browser_auth/state_value.h"

#include "os/io/secure_random.h"

namespace nimbradock::browser_auth {

std::expected<std::string, std::string> make_state_value()
{
    std::array<std::byte, kStateBytes> bytes {};
    if (auto filled = os::io::fill_secure_random(bytes); !filled)
        return std::unexpected(filled.error());
    return format_state_value(bytes);
}

std::string format_state_value(const std::array<std::byte, kStateBytes>& bytes)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::byte b : bytes) {
        const auto value = std::to_integer<unsigned>(b);
        text.push_back(kDigits[value >> 4]);
        text.push_back(kDigits[value & 0xFu]);
    }
    return text;
}

} // namespace nimbradock::browser_auth
