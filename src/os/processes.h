#pragma once
// Processes and their tokens: which process owns a window, what its executable is and how
// elevated it runs, and the same of the dock's own process.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "os/types.h"

namespace nimbradock::os {

// An opened process (the Win32 backend holds a PROCESS_QUERY_LIMITED_INFORMATION handle).
// Destroying it closes the handle.
class Process {
public:
    virtual ~Process() = default;
    // QueryFullProcessImageNameW with flags 0 into 1024 units; nothing on failure or length 0.
    virtual std::optional<std::u16string> full_image_name() = 0;
    // GetModuleBaseNameW without a module into 260 units; nothing on failure or length 0.
    virtual std::optional<std::u16string> module_base_name() = 0;
    // OpenProcessToken(TOKEN_QUERY) + GetTokenInformation(TokenElevation); nothing on failure.
    virtual std::optional<std::uint32_t> token_elevation() = 0;
    // OpenProcessToken(TOKEN_QUERY) + GetTokenInformation(TokenIntegrityLevel): the last
    // sub-authority of the token's mandatory label (kIntegrityMedium, kIntegrityHigh, ...);
    // nothing on failure.
    virtual std::optional<std::uint32_t> token_integrity_level() = 0;
};

class Processes {
public:
    virtual ~Processes() = default;

    // GetWindowThreadProcessId: the process that owns the window; 0 on failure.
    virtual ProcessId window_process_id(WindowHandle window) = 0;
    virtual ProcessId current_process_id() = 0;
    // OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION); nullptr on failure.
    virtual std::unique_ptr<Process> open_process(ProcessId pid) = 0;
    // The dock's own process token's TokenElevation; nothing on failure.
    virtual std::optional<std::uint32_t> own_token_elevation() = 0;
    // The dock's own process token's integrity level, as Process::token_integrity_level.
    virtual std::optional<std::uint32_t> own_token_integrity_level() = 0;
    // Full path of the running executable; nothing when unknown.
    virtual std::optional<std::u16string> own_executable_path() = 0;
};

} // namespace nimbradock::os
