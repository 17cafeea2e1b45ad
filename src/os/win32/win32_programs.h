#pragma once
// The real Windows side of finding and starting programs: kernel32 for the environment, folders
// and processes, shell32 for opening files and their icons. Each method is one call or one
// tight group of calls.

#include "os/programs.h"

namespace nimbradock::os::win32 {

class Win32Programs final : public Programs {
public:
    std::optional<std::u16string> environment_variable(std::u16string_view name) override;
    std::optional<std::vector<DirectoryEntry>> read_directory(const std::u16string& folder) override;
    bool path_exists(const std::u16string& path) override;
    bool start_system_program(SystemProgram program, std::u16string_view arguments, ConsoleWindow console) override;
    bool open_file(const std::u16string& path) override;
    std::unique_ptr<OwnedIcon> file_icon(const std::u16string& path) override;
};

} // namespace nimbradock::os::win32
