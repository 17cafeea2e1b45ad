// Files and environment: the user's temporary directory.

#include <string>

#include "os/win32/win32_desktop.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

std::optional<std::filesystem::path> Win32Desktop::temp_directory()
{
    // The answer is at most MAX_PATH + 1 units; a longer one asks for a bigger buffer.
    std::wstring buffer(MAX_PATH + 1, L'\0');
    DWORD units = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (units > buffer.size()) {
        buffer.assign(units, L'\0');
        units = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (units == 0 || units > buffer.size())
        return std::nullopt;
    buffer.resize(units);
    return std::filesystem::path(buffer);
}

} // namespace nimbradock::os::win32
