#pragma once
// A process opened for limited queries: its image name, module name, token elevation and
// integrity level.

#include <cstdint>
#include <optional>
#include <string>

#include "os/processes.h"
#include "os/win32/unique_handle.h"

namespace nimbradock::os::win32 {

class Win32Process final : public Process {
public:
    // Takes ownership of a handle opened with PROCESS_QUERY_LIMITED_INFORMATION.
    explicit Win32Process(UniqueHandle process);

    std::optional<std::u16string> full_image_name() override;
    std::optional<std::u16string> module_base_name() override;
    std::optional<std::uint32_t> token_elevation() override;
    std::optional<std::uint32_t> token_integrity_level() override;

private:
    UniqueHandle m_process;
};

// TokenElevation of the given process's token; nothing when the token cannot be opened or read.
std::optional<std::uint32_t> read_token_elevation(HANDLE process);
// The RID of the given process's token's mandatory label; nothing when it cannot be read.
std::optional<std::uint32_t> read_token_integrity_level(HANDLE process);

} // namespace nimbradock::os::win32
