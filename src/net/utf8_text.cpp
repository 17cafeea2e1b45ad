#include "net/utf8_text.h"

#include <cstdint>

namespace nimbradock::net {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::uint8_t byte_at(std::string_view text, std::size_t index) noexcept
{
    return static_cast<std::uint8_t>(text[index]);
}

// Length of the well-formed sequence starting at `index`, or of the maximal prefix of one
// (at least 1) as a negative number when it is ill-formed. Follows the Unicode table of
// well-formed byte sequences, which excludes overlong forms and surrogates.
int sequence_length(std::string_view text, std::size_t index) noexcept
{
    const std::uint8_t lead = byte_at(text, index);
    if (lead < 0x80)
        return 1;
    int length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const std::size_t at = index + static_cast<std::size_t>(i);
        if (at >= text.size())
            return -i;
        const std::uint8_t next = byte_at(text, at);
        const std::uint8_t lower = i == 1 ? low : std::uint8_t { 0x80 };
        const std::uint8_t upper = i == 1 ? high : std::uint8_t { 0xBF };
        if (next < lower || next > upper)
            return -i;
    }
    return length;
}

char32_t decode_at(std::string_view text, std::size_t index, std::size_t& length) noexcept
{
    const std::uint8_t lead = byte_at(text, index);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    const int count = sequence_length(text, index);
    if (count < 0) {
        length = static_cast<std::size_t>(-count);
        return U'\uFFFD';
    }
    length = static_cast<std::size_t>(count);
    char32_t value = lead & (count == 2 ? 0x1Fu : count == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (byte_at(text, index + i) & 0x3Fu);
    return value;
}

// The White_Space property of the Unicode character database.
bool is_white_space(char32_t c) noexcept
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

std::string to_valid_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t index = 0;
    while (index < bytes.size()) {
        const int count = sequence_length(bytes, index);
        if (count > 0) {
            text.append(bytes.substr(index, static_cast<std::size_t>(count)));
            index += static_cast<std::size_t>(count);
        } else {
            text.append(kReplacement);
            index += static_cast<std::size_t>(-count);
        }
    }
    return text;
}

std::vector<std::string_view> split_at_white_space(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t word_start = 0;
    bool in_word = false;
    std::size_t index = 0;
    while (index < text.size()) {
        std::size_t length = 1;
        const bool space = is_white_space(decode_at(text, index, length));
        if (space && in_word)
            words.push_back(text.substr(word_start, index - word_start));
        if (!space && !in_word)
            word_start = index;
        in_word = !space;
        index += length;
    }
    if (in_word)
        words.push_back(text.substr(word_start));
    return words;
}

std::string_view trim_white_space(std::string_view text)
{
    std::size_t first = 0;
    std::size_t end = 0; // one past the last byte of the last non-space character
    bool seen = false;
    std::size_t index = 0;
    while (index < text.size()) {
        std::size_t length = 1;
        const bool space = is_white_space(decode_at(text, index, length));
        if (!space) {
            if (!seen)
                first = index;
            seen = true;
            end = index + length;
        }
        index += length;
    }
    return seen ? text.substr(first, end - first) : std::string_view {};
}

} // namespace nimbradock::net
