#pragma once
// The files of a self-update: the downloaded release, written to a file of its own, and how a
// verified release takes the place of the running program.
//   Linux:   the release is the program file itself; it replaces the running program's file in
//            one rename (the running process keeps the old one until it ends).
//   Windows: the release is the program's installer; it runs silently into the running
//            program's folder, and the program's own files are moved aside when they are in use.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace nimbradock::os::io {

#ifdef _WIN32
inline constexpr std::string_view kReleaseFileSuffix = ".exe";
#else
inline constexpr std::string_view kReleaseFileSuffix = "";
#endif

// A file this process created, which did not exist before (a planted file or link at the same
// name makes creation fail), readable and writable by the user only.
class NewFile {
public:
    static std::expected<NewFile, std::string> create(const std::filesystem::path& path);
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    const std::filesystem::path& path() const { return m_path; }
    std::expected<void, std::string> write(std::span<const std::uint8_t> bytes);
    // Writes everything to the disk and closes the file; later writes fail.
    std::expected<void, std::string> finish();

private:
    NewFile(std::filesystem::path path, std::intptr_t handle)
        : m_path(std::move(path))
        , m_handle(handle)
    {
    }
    void close() noexcept;

    std::filesystem::path m_path;
    std::intptr_t m_handle = -1; // a descriptor, or a HANDLE on Windows
};

// The running program's file, as it was started.
std::expected<std::filesystem::path, std::string> running_program();

// Installs the verified release file over `program` (see above). Nothing is changed when it
// fails before the last step.
std::expected<void, std::string> install_release(
    const std::filesystem::path& release, const std::filesystem::path& program);

} // namespace nimbradock::os::io
