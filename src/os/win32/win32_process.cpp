#include "os/win32/win32_process.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

std::optional<std::uint32_t> Win32Process::token_integrity_level()
{
    return read_token_integrity_level(m_process.get());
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

std::optional<std::uint32_t> read_token_integrity_level(HANDLE process)
{
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token))
        return std::nullopt;
    const UniqueHandle token(raw_token);

    // TOKEN_MANDATORY_LABEL points at a SID stored after it in the same buffer, so the buffer's
    // size comes from a first call that fails with ERROR_INSUFFICIENT_BUFFER.
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
    if (size < sizeof(TOKEN_MANDATORY_LABEL))
        return std::nullopt;
    std::vector<std::byte> buffer(size);
    if (!GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(), size, &size))
        return std::nullopt;
    TOKEN_MANDATORY_LABEL label {};
    std::memcpy(&label, buffer.data(), sizeof label);
    PSID sid = label.Label.Sid;
    if (!sid || !IsValidSid(sid))
        return std::nullopt;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0)
        return std::nullopt;
    // The level is the label's last (and only) sub-authority: 0x2000 medium, 0x3000 high, ...
    return static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1u));
}

} // namespace nimbradock::os::win32
