// Finding and starting programs on Windows: the environment, folder listings, process creation,
// the shell's file opening and its file icons.

#include "os/win32/win32_programs.h"

#include <memory>
#include <type_traits>

#include "os/win32/handle_cast.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide_text.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {
namespace {

struct FindCloser {
    void operator()(HANDLE handle) const noexcept { FindClose(handle); }
};

// A folder search (FindFirstFileExW), ended with FindClose. Unlike most kernel handles a failed
// search gives INVALID_HANDLE_VALUE, which is never held.
using UniqueFind = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

// The icon SHGetFileInfoW hands over: the caller destroys it.
class Win32OwnedIcon final : public OwnedIcon {
public:
    explicit Win32OwnedIcon(HICON icon)
        : m_icon(icon)
    {
    }
    ~Win32OwnedIcon() override { DestroyIcon(m_icon); }
    Win32OwnedIcon(const Win32OwnedIcon&) = delete;
    Win32OwnedIcon& operator=(const Win32OwnedIcon&) = delete;

    IconHandle handle() const override { return to_icon_handle(m_icon); }

private:
    HICON m_icon;
};

bool ends_with_separator(std::wstring_view path)
{
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

EntryKind kind_of(const WIN32_FIND_DATAW& data)
{
    // Symbolic links and junctions carry a reparse tag with the name-surrogate bit: they stand
    // for another place in the file system and are never followed.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(data.dwReserved0))
        return EntryKind::Link;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EntryKind::Directory;
    return EntryKind::Other;
}

bool is_dot_entry(const wchar_t* name)
{
    const std::wstring_view view(name);
    return view == L"." || view == L"..";
}

// GetSystemDirectoryW or GetWindowsDirectoryW; nothing when it fails.
std::optional<std::wstring> system_folder(SystemProgram program)
{
    auto ask = [program](wchar_t* buffer, UINT units) {
        return program == SystemProgram::CommandInterpreter ? GetSystemDirectoryW(buffer, units)
                                                            : GetWindowsDirectoryW(buffer, units);
    };
    std::wstring folder(MAX_PATH, L'\0');
    UINT units = ask(folder.data(), static_cast<UINT>(folder.size()));
    // A longer answer says how many units (with the terminator) it needs.
    if (units >= folder.size()) {
        folder.assign(units, L'\0');
        units = ask(folder.data(), static_cast<UINT>(folder.size()));
    }
    if (units == 0 || units >= folder.size())
        return std::nullopt;
    folder.resize(units);
    return folder;
}

} // namespace

std::optional<std::u16string> Win32Programs::environment_variable(std::u16string_view name)
{
    const std::wstring wide_name = to_wide(name);
    std::wstring value(MAX_PATH, L'\0');
    DWORD units = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // Too small a buffer gives the units needed, terminator included.
    if (units >= value.size()) {
        value.assign(units, L'\0');
        units = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    }
    if (units == 0 || units >= value.size())
        return std::nullopt;
    value.resize(units);
    return to_u16(value);
}

std::optional<std::vector<DirectoryEntry>> Win32Programs::read_directory(const std::u16string& folder)
{
    std::wstring pattern = to_wide(folder);
    if (!ends_with_separator(pattern))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data {};
    const HANDLE first = FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const UniqueFind search(first);
    std::vector<DirectoryEntry> entries;
    do {
        if (!is_dot_entry(data.cFileName))
            entries.push_back(DirectoryEntry { to_u16(data.cFileName), kind_of(data) });
        data = WIN32_FIND_DATAW {};
    } while (FindNextFileW(search.get(), &data));
    // ERROR_NO_MORE_FILES ends every listing; any other failure keeps what was read.
    return entries;
}

bool Win32Programs::path_exists(const std::u16string& path)
{
    return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Programs::start_system_program(SystemProgram program, std::u16string_view arguments, ConsoleWindow console)
{
    const auto folder = system_folder(program);
    if (!folder)
        return false;
    // A full path, so that no program of the same name in the current folder or on the PATH
    // stands in for the system's own.
    std::wstring application = *folder;
    if (!ends_with_separator(application))
        application += L'\\';
    application += program == SystemProgram::CommandInterpreter ? L"cmd.exe" : L"explorer.exe";
    std::wstring command_line = L"\"" + application + L"\" " + to_wide(arguments);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started {};
    const DWORD flags = console == ConsoleWindow::None ? CREATE_NO_WINDOW : 0;
    // No handles are inherited: the program owes the dock nothing and holds none of its sockets.
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
            &startup, &started))
        return false;
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return true;
}

bool Win32Programs::open_file(const std::u16string& path)
{
    const std::wstring file = to_wide(path);
    SHELLEXECUTEINFOW request {};
    request.cbSize = sizeof(request);
    // NOASYNC: the worker thread may end soon after, so the shell finishes on this thread.
    // FLAG_NO_UI: a shortcut whose target is gone must not hold the worker in a dialog.
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&request) != FALSE;
}

std::unique_ptr<OwnedIcon> Win32Programs::file_icon(const std::u16string& path)
{
    SHFILEINFOW info {};
    const DWORD_PTR found = SHGetFileInfoW(to_wide(path).c_str(), 0, &info, sizeof(info), SHGFI_ICON);
    const HICON invalid = from_portable_handle<HICON>(-1);
    if (info.hIcon == nullptr || info.hIcon == invalid)
        return nullptr;
    // Whatever icon came back is owned from here, also when the call said it failed.
    auto icon = std::make_unique<Win32OwnedIcon>(info.hIcon);
    if (found == 0)
        return nullptr;
    return icon;
}

} // namespace nimbradock::os::win32
