#pragma once
// Text conversions between the operating system's UTF-16 and the UTF-8 used everywhere else.

#include <string>
#include <string_view>

namespace nimbradock::text {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);
// Whether the text is well-formed UTF-16: every surrogate is part of a pair.
bool is_valid_utf16(std::u16string_view text);
// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Removes leading and trailing characters with the Unicode White_Space property.
std::string trim_unicode_whitespace(std::string_view text);

// Full Unicode lower-case mapping (U+0130 becomes "i" followed by U+0307; a capital sigma that ends
// a word becomes the final ς, so "ΟΔΟΣ" and "οδος" are the same name).
std::string to_lower_unicode(std::string_view text);
// A-Z to a-z, every other byte as it is: for the ASCII names of protocols (schemes, header
// fields, tokens), which compare without regard to letter case.
std::string to_lower_ascii(std::string_view text);

} // namespace nimbradock::text
