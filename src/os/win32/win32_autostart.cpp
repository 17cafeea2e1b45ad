// Autostart on Windows: the value "NimbraDock" under the current user's Run key holds the dock
// program's path in quotes, with no arguments. The dock is nimbradock.exe; its console companion
// nimbradock.com beside it (which `invoke` runs) registers the dock, not itself.

#include <string>

#include "os/autostart.h"
#include "os/io/system_error_text.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kValueName = L"NimbraDock";
constexpr DWORD kLongestPath = 32768;

std::string error_text(LSTATUS status)
{
    return io::system_error_text(static_cast<int>(status));
}

// The running executable's full path; nothing when the system cannot say.
std::wstring own_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD units = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (units == 0)
            return {};
        if (units < path.size()) {
            path.resize(units);
            return path;
        }
        if (path.size() >= kLongestPath)
            return {};
        path.resize(path.size() * 2);
    }
}

// The program that starts the dock: the running one, or the GUI program of the same name beside
// it when this is the console companion. The error says what is missing.
std::expected<std::wstring, std::string> dock_program_path()
{
    std::wstring path = own_path();
    if (path.empty())
        return std::unexpected(std::string("the program's own path is unknown"));
    const std::size_t dot = path.find_last_of(L".\\");
    if (dot == std::wstring::npos || path[dot] != L'.' || _wcsicmp(path.c_str() + dot, L".com") != 0)
        return path;
    path.replace(dot, std::wstring::npos, L".exe");
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::unexpected(std::string("the dock program nimbradock.exe is not beside this one"));
    return path;
}

class RunKeyAutostart final : public Autostart {
public:
    std::expected<bool, std::string> is_registered() override
    {
        const auto wanted = command();
        DWORD bytes = 0;
        LSTATUS status = RegGetValueW(
            HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, nullptr, &bytes);
        if (status == ERROR_FILE_NOT_FOUND)
            return false;
        if (status != ERROR_SUCCESS)
            return std::unexpected(error_text(status));
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        status = RegGetValueW(
            HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, value.data(), &bytes);
        if (status == ERROR_FILE_NOT_FOUND)
            return false;
        if (status != ERROR_SUCCESS)
            return std::unexpected(error_text(status));
        value.resize(wcsnlen(value.c_str(), value.size()));
        // A value left by a copy of the program elsewhere does not start this one.
        return wanted && value == *wanted;
    }

    std::expected<void, std::string> register_program() override
    {
        const auto value = command();
        if (!value)
            return std::unexpected(value.error());
        const auto bytes = static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t));
        const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, value->c_str(), bytes);
        if (status != ERROR_SUCCESS)
            return std::unexpected(error_text(status));
        return {};
    }

    std::expected<void, std::string> unregister_program() override
    {
        const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return std::unexpected(error_text(status));
        return {};
    }

private:
    // The dock program's path in quotes, so that the system does not split it at a space.
    static std::expected<std::wstring, std::string> command()
    {
        auto path = dock_program_path();
        if (!path)
            return std::unexpected(path.error());
        return L"\"" + *path + L"\"";
    }
};

} // namespace

std::unique_ptr<Autostart> make_system_autostart()
{
    return std::make_unique<RunKeyAutostart>();
}

} // namespace nimbradock::os
