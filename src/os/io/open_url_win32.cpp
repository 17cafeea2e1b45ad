// <windows.h> first: the header after it needs its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "os/io/open_url.h"
#include "os/io/system_error_text.h"
#include "os/io/utf16_win32.h"

namespace nimbradock::os::io {

std::expected<void, std::string> open_url(const std::string& url)
{
    const std::wstring wide = to_wide(url);
    if (wide.empty())
        return std::unexpected(std::string("invalid address"));
    // ShellExecuteW answers a value above 32 on success; below that it is an error code.
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    const auto code = reinterpret_cast<INT_PTR>(result);
    if (code > 32)
        return {};
    const DWORD error = GetLastError();
    return std::unexpected(system_error_text(static_cast<int>(error != 0 ? error : static_cast<DWORD>(code))));
}

} // namespace nimbradock::os::io
