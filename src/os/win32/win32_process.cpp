#include "os/win32/win32_process.h"

#include <string>
#include <utility>

#include "os/win32/wide_text.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

namespace {

constexpr DWORD kImageNameUnits = 1024;
constexpr DWORD kModuleNameUnits = MAX_PATH;

} // namespace

Win32Process::Win32Process(UniqueHandle process)
    : m_process(std::move(process))
{
}

std::optional<std::u16string> Win32Process::full_image_name()
{
    std::wstring buffer(kImageNameUnits, L'\0');
    // In: the buffer's capacity; out: the units written, without the terminating zero.
    DWORD units = kImageNameUnits;
    if (!QueryFullProcessImageNameW(m_process.get(), 0, buffer.data(), &units) || units == 0)
        return std::nullopt;
    return to_u16(std::wstring_view(buffer.data(), units));
}

std::optional<std::u16string> Win32Process::module_base_name()
{
    std::wstring buffer(kModuleNameUnits, L'\0');
    // Without a module handle this names the process's executable module.
    const DWORD units = GetModuleBaseNameW(m_process.get(), nullptr, buffer.data(), kModuleNameUnits);
    if (units == 0)
        return std::nullopt;
    return to_u16(std::wstring_view(buffer.data(), units));
}

std::optional<std::uint32_t> Win32Process::token_elevation()
{
    return read_token_elevation(m_process.get());
}

std::optional<std::uint32_t> read_token_elevation(HANDLE process)
{
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token))
        return std::nullopt;
    const UniqueHandle token(raw_token);

    TOKEN_ELEVATION elevation {};
    DWORD written = 0;
    if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &written))
        return std::nullopt;
    return elevation.TokenIsElevated;
}

} // namespace nimbradock::os::win32
