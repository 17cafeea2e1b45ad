#pragma once
// The Windows API speaks wchar_t, which is a 16-bit UTF-16 code unit on this platform; the
// platform layer hands texts on as std::u16string. Units are copied as they are, unpaired
// surrogates included.

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbradock::os::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

inline std::u16string to_u16(std::wstring_view text)
{
    std::u16string units(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        units[i] = static_cast<char16_t>(text[i]);
    return units;
}

inline std::wstring to_wide(std::u16string_view text)
{
    std::wstring units(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        units[i] = static_cast<wchar_t>(text[i]);
    return units;
}

} // namespace nimbradock::os::win32
