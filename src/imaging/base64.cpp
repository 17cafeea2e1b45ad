#include "imaging/base64.h"

#include <array>

namespace nimbradock::imaging {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table()
{
    std::array<std::uint8_t, 256> table {};
    table.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr auto kDecodeTable = make_decode_table();

char sextet(std::uint32_t group, int shift)
{
    return kAlphabet[(group >> shift) & 0x3F];
}

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.resize((bytes.size() + 2) / 3 * 4);
    auto* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t const group
            = std::uint32_t { bytes[i] } << 16 | std::uint32_t { bytes[i + 1] } << 8 | bytes[i + 2];
        *out++ = sextet(group, 18);
        *out++ = sextet(group, 12);
        *out++ = sextet(group, 6);
        *out++ = sextet(group, 0);
    }
    auto const rest = bytes.size() - i;
    if (rest == 0)
        return text;
    std::uint32_t group = std::uint32_t { bytes[i] } << 16;
    if (rest == 2)
        group |= std::uint32_t { bytes[i + 1] } << 8;
    *out++ = sextet(group, 18);
    *out++ = sextet(group, 12);
    *out++ = rest == 2 ? sextet(group, 6) : '=';
    *out = '=';
    return text;
}

std::expected<std::vector<std::uint8_t>, ImagingError> base64_decode(std::string_view text)
{
    auto const invalid = std::unexpected(ImagingError::InvalidBase64);
    if (text.size() % 4 != 0)
        return invalid;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    auto const data_chars = text.size() - padding;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        std::size_t chars = 0;
        for (std::size_t j = i; j < i + 4 && j < data_chars; ++j, ++chars) {
            auto const value = kDecodeTable[static_cast<unsigned char>(text[j])];
            if (value == kNotInAlphabet)
                return invalid;
            group |= std::uint32_t { value } << (18 - 6 * static_cast<int>(j - i));
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (chars >= 3)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (chars == 4)
            bytes.push_back(static_cast<std::uint8_t>(group));
        // Bits that the padding leaves unused must be zero.
        auto const unused_mask = chars == 2 ? 0xFFFFu : chars == 3 ? 0xFFu : 0u;
        if ((group & unused_mask) != 0)
            return invalid;
    }
    return bytes;
}

} // namespace nimbradock::imaging
