// The platform-neutral helpers over fill_secure_random.
#include <string_view>
#include <vector>

#include "os/io/secure_random.h"

namespace nimbradock::os::io {

std::expected<std::string, std::string> secure_random_hex(std::size_t byte_count)
{
    std::vector<std::byte> bytes(byte_count);
    if (auto filled = fill_secure_random(bytes); !filled)
        return std::unexpected(filled.error());
    return hex_text(bytes);
}

std::string hex_text(std::span<const std::byte> bytes)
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

} // namespace nimbradock::os::io
