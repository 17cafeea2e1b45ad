#pragma once
// The simulated desktop's side of finding and starting programs. Folders and files are those of
// the scenario (Windows paths, in memory) together with the machine's own file system for
// absolute paths of the machine, so tests can list a real folder tree. Starting a program
// records the start and plays what the scenario says the program does, in virtual time.

#include <filesystem>
#include <string>
#include <string_view>

#include "os/programs.h"

namespace nimbradock::os::sim {

class SimDesktop;

class SimProgramsLayer final : public Programs {
public:
    explicit SimProgramsLayer(SimDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    std::optional<std::u16string> environment_variable(std::u16string_view name) override;
    std::optional<std::vector<DirectoryEntry>> read_directory(const std::u16string& folder) override;
    bool path_exists(const std::u16string& path) override;
    bool start_system_program(SystemProgram program, std::u16string_view arguments, ConsoleWindow console) override;
    bool open_file(const std::u16string& path) override;
    std::unique_ptr<OwnedIcon> file_icon(const std::u16string& path) override;

private:
    SimDesktop& m_desktop;
};

// A path of the machine's file system as the simulated desktop names it in UTF-16: bytes that
// are not UTF-8 become the unpaired surrogates U+DC80..U+DCFF, so a name the system holds that
// is not valid Unicode stays so, and converts back to the same bytes.
std::u16string host_name_to_u16(const std::filesystem::path& name);
std::filesystem::path u16_to_host_path(std::u16string_view path);

} // namespace nimbradock::os::sim
