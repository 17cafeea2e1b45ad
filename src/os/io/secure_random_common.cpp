#include <vector>

#include "os/io/secure_random.h"

namespace nimbradock::os::io {

std::expected<std::string, std::string> random_hex_text(std::size_t bytes)
{
    std::vector<std::byte> random(bytes);
    if (auto filled = fill_secure_random(random); !filled)
        return std::unexpected(filled.error());
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes * 2);
    for (std::byte byte : random) {
        const auto value = std::to_integer<unsigned>(byte);
        text.push_back(kDigits[value >> 4]);
        text.push_back(kDigits[value & 0xF]);
    }
    return text;
}

} // namespace nimbradock::os::io
