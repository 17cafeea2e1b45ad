#include <algorithm>
#include <chrono>
#include <vector>

#include <windows.h>

#include "os/io/release_files.h"
#include "os/io/system_error_text.h"
#include "os/io/utf16_win32.h"

namespace nimbradock::os::io {
namespace {

// A silent installer that has not finished in this time is not waited for any longer.
constexpr DWORD kInstallerWaitMs = 10 * 60 * 1000;
constexpr std::size_t kReadChunkBytes = 64 * 1024;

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
    // CREATE_NEW fails on any existing name, links included. While it is written it may be read
    // (the hand-over to a held file below needs that) but not written, renamed or deleted.
    HANDLE file = CreateFileW(
        path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected(failed("cannot create", path, GetLastError()));
    return NewFile(OpenFile(path, reinterpret_cast<std::intptr_t>(file)));
}

void OpenFile::close() noexcept
{
    if (m_handle != -1)
        CloseHandle(native(m_handle));
    m_handle = -1;
}

std::expected<void, std::string> NewFile::write(std::span<const std::uint8_t> bytes)
{
    if (!m_file.is_open())
        return std::unexpected("cannot write " + from_wide(path().wstring()) + ": it is closed");
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(native(m_file.handle()), bytes.data(), chunk, &written, nullptr))
            return std::unexpected(failed("cannot write", path(), GetLastError()));
        bytes = bytes.subspan(written);
    }
    return {};
}

std::expected<void, std::string> NewFile::finish()
{
    if (!m_file.is_open())
        return std::unexpected("cannot finish " + from_wide(path().wstring()) + ": it is closed");
    const BOOL flushed = FlushFileBuffers(native(m_file.handle()));
    const DWORD error = GetLastError();
    m_file.close();
    if (!flushed)
        return std::unexpected(failed("cannot write", path(), error));
    return {};
}

std::expected<HeldFile, std::string> NewFile::finish_for_reading()
{
    if (!m_file.is_open())
        return std::unexpected("cannot finish " + from_wide(path().wstring()) + ": it is closed");
    if (!FlushFileBuffers(native(m_file.handle())))
        return std::unexpected(failed("cannot write", path(), GetLastError()));
    // Windows starts no program from a file that is open for writing, so the writing handle gives
    // way to one that reads and shares reading only. A bridge handle that shares no deletion keeps
    // the name on this file in between; a writer that gets in between makes the held handle fail,
    // and whatever it wrote is read, and checked, through the held handle.
    OpenFile bridge(path(),
        reinterpret_cast<std::intptr_t>(CreateFileW(path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!bridge.is_open()) // INVALID_HANDLE_VALUE is -1, a closed OpenFile
        return std::unexpected(failed("cannot hold", path(), GetLastError()));
    m_file.close();
    HANDLE held = CreateFileW(
        path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return std::unexpected(failed("cannot hold", path(), GetLastError()));
    return HeldFile(OpenFile(path(), reinterpret_cast<std::intptr_t>(held)));
}

std::expected<void, std::string> HeldFile::read_all(
    const std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>& consume)
{
    if (!m_file.is_open())
        return std::unexpected("cannot read " + from_wide(path().wstring()) + ": it is closed");
    LARGE_INTEGER start {};
    if (!SetFilePointerEx(native(m_file.handle()), start, nullptr, FILE_BEGIN))
        return std::unexpected(failed("cannot read", path(), GetLastError()));
    std::vector<std::uint8_t> buffer(kReadChunkBytes);
    while (true) {
        DWORD count = 0;
        if (!ReadFile(native(m_file.handle()), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr))
            return std::unexpected(failed("cannot read", path(), GetLastError()));
        if (count == 0)
            return {};
        if (auto consumed = consume(std::span(buffer.data(), count)); !consumed)
            return consumed;
    }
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
    HeldFile& release, ReleaseCheck& check, const std::filesystem::path& program)
{
    // The installer is checked and started from the same held file: nothing can change it between.
    auto read = release.read_all([&](std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
        check.update(bytes);
        return {};
    });
    if (!read)
        return std::unexpected(read.error());
    if (auto checked = check.finish(); !checked)
        return std::unexpected(checked.error());
    // The installer's silent mode (/S) into the folder of the running program (/D=, which must
    // come last and unquoted). The installer moves the running program's files aside before it
    // writes the new ones, so the program can go on running until it restarts.
    std::wstring command = L"\"" + release.path().wstring() + L"\" /S /D=" + program.parent_path().wstring();
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    ProcessHandles process;
    if (!CreateProcessW(release.path().c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
            nullptr, &startup, &process.info))
        return std::unexpected(failed("cannot start the installer", release.path(), GetLastError()));
    const DWORD waited = WaitForSingleObject(process.info.hProcess, kInstallerWaitMs);
    if (waited != WAIT_OBJECT_0)
        return std::unexpected(std::string("the installer did not finish within ")
            + std::to_string(kInstallerWaitMs / 60000) + " minutes");
    DWORD code = 0;
    if (!GetExitCodeProcess(process.info.hProcess, &code))
        return std::unexpected(failed("cannot read the result of the installer", release.path(), GetLastError()));
    if (code != 0)
        return std::unexpected("the installer failed with exit code " + std::to_string(code));
    return {};
}

} // namespace nimbradock::os::io
