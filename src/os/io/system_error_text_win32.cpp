#include <windows.h>

#include "os/io/system_error_text.h"

namespace nimbradock::os::io {

std::string system_error_text(int code)
{
    wchar_t* wide = nullptr;
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    if (length == 0 || wide == nullptr)
        return "error " + std::to_string(code);
    DWORD used = length;
    // The system's texts end with a line break that callers do not want.
    while (used > 0 && (wide[used - 1] == L'\r' || wide[used - 1] == L'\n' || wide[used - 1] == L' '))
        --used;
    std::string text;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(used), nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
        text.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(used), text.data(), bytes, nullptr, nullptr);
    }
    LocalFree(wide);
    return text.empty() ? "error " + std::to_string(code) : text;
}

} // namespace nimbradock::os::io
