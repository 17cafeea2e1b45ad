#include <chrono>

#include <windows.h>

#include "os/io/release_files.h"
#include "os/io/system_error_text.h"
#include "os/io/utf16_win32.h"

namespace nimbradock::os::io {
namespace {

// A silent installer that has not finished in this time is not waited for any longer.
constexpr DWORD kInstallerWaitMs = 10 * 60 * 1000;

HANDLE native(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::string failed(std::string_view what, const std::filesystem::path& path, DWORD error)
{
    return std::string(what) + " " + from_wide(path.wstring()) + ": " + system_error_text(static_cast<int>(error));
}

struct ProcessHandles {
    PROCESS_INFORMATION info {};
    ~ProcessHandles()
    {
        if (info.hThread)
            CloseHandle(info.hThread);
        if (info.hProcess)
            CloseHandle(info.hProcess);
    }
};

} // namespace

std::expected<NewFile, std::string> NewFile::create(const std::filesystem::path& path)
{
    // CREATE_NEW fails on any existing name, links included; no sharing while it is written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected(failed("cannot create", path, GetLastError()));
    return NewFile(path, reinterpret_cast<std::intptr_t>(file));
}

void NewFile::close() noexcept
{
    if (m_handle != -1)
        CloseHandle(native(m_handle));
    m_handle = -1;
}

std::expected<void, std::string> NewFile::write(std::span<const std::uint8_t> bytes)
{
    if (m_handle == -1)
        return std::unexpected("cannot write " + from_wide(m_path.wstring()) + ": it is closed");
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(native(m_handle), bytes.data(), chunk, &written, nullptr))
            return std::unexpected(failed("cannot write", m_path, GetLastError()));
        bytes = bytes.subspan(written);
    }
    return {};
}

std::expected<void, std::string> NewFile::finish()
{
    if (m_handle == -1)
        return std::unexpected("cannot finish " + from_wide(m_path.wstring()) + ": it is closed");
    const BOOL flushed = FlushFileBuffers(native(m_handle));
    const DWORD error = GetLastError();
    close();
    if (!flushed)
        return std::unexpected(failed("cannot write", m_path, error));
    return {};
}

std::expected<std::filesystem::path, std::string> running_program()
{
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::unexpected(
                "cannot find the running program: " + system_error_text(static_cast<int>(GetLastError())));
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

std::expected<void, std::string> install_release(
    const std::filesystem::path& release, const std::filesystem::path& program)
{
    // The installer's silent mode (/S) into the folder of the running program (/D=, which must
    // come last and unquoted). The installer moves the running program's files aside before it
    // writes the new ones, so the program can go on running until it restarts.
    std::wstring command = L"\"" + release.wstring() + L"\" /S /D=" + program.parent_path().wstring();
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    ProcessHandles process;
    if (!CreateProcessW(release.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
            &startup, &process.info))
        return std::unexpected(failed("cannot start the installer", release, GetLastError()));
    const DWORD waited = WaitForSingleObject(process.info.hProcess, kInstallerWaitMs);
    if (waited != WAIT_OBJECT_0)
        return std::unexpected(std::string("the installer did not finish within ")
            + std::to_string(kInstallerWaitMs / 60000) + " minutes");
    DWORD code = 0;
    if (!GetExitCodeProcess(process.info.hProcess, &code))
        return std::unexpected(failed("cannot read the result of the installer", release, GetLastError()));
    if (code != 0)
        return std::unexpected("the installer failed with exit code " + std::to_string(code));
    return {};
}

} // namespace nimbradock::os::io
