// Input injection and starting programs.

#include <vector>

#include "os/io/system_error_text.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide_text.h"
#include "os/win32/win32_desktop.h"
#include "os/win32/windows_api.h"

namespace nimbradock::os::win32 {

std::uint32_t Win32Desktop::send_key_inputs(const std::vector<KeyInput>& inputs)
{
    std::vector<INPUT> events(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        events[i].type = INPUT_KEYBOARD;
        events[i].ki.wVk = inputs[i].virtual_key;
        events[i].ki.wScan = 0;
        events[i].ki.dwFlags = inputs[i].direction == KeyDirection::Up ? KEYEVENTF_KEYUP : 0;
        events[i].ki.time = 0;
        events[i].ki.dwExtraInfo = 0;
    }
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

std::expected<void, std::string> Win32Desktop::start_system_program(
    const std::u16string& name, const std::u16string& argument)
{
    // The program comes from the Windows folder by its full path: never a file of that name in
    // the current folder or on the search path.
    std::wstring folder(MAX_PATH + 1, L'\0');
    const UINT units = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (units == 0 || units > folder.size())
        return std::unexpected(io::system_error_text(static_cast<int>(GetLastError())));
    folder.resize(units);
    const std::wstring program = folder + L"\\" + to_wide(name);
    // The program and its one argument, each quoted so that spaces stay inside; CreateProcessW
    // may write into the command line, so it is a buffer of our own.
    std::wstring command_line = L"\"" + program + L"\" \"" + to_wide(argument) + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    if (!CreateProcessW(
            program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return std::unexpected(io::system_error_text(static_cast<int>(GetLastError())));
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    return {};
}

} // namespace nimbradock::os::win32
