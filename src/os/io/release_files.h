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
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace nimbradock::os::io {

#ifdef _WIN32
inline constexpr std::string_view kReleaseFileSuffix = ".exe";
#else
inline constexpr std::string_view kReleaseFileSuffix = "";
#endif

// An open file and its name, closed when it goes.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(std::filesystem::path path, std::intptr_t handle)
        : m_path(std::move(path))
        , m_handle(handle)
    {
    }
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    const std::filesystem::path& path() const { return m_path; }
    std::intptr_t handle() const { return m_handle; }
    bool is_open() const { return m_handle != -1; }
    void close() noexcept;
    // Gives the handle up without closing it (the caller closes it); the name stays.
    std::intptr_t release() noexcept { return std::exchange(m_handle, -1); }

private:
    std::filesystem::path m_path;
    std::intptr_t m_handle = -1; // a descriptor, or a HANDLE on Windows
};

class HeldFile;

// A file this process created, which did not exist before (a planted file or link at the same
// name makes creation fail), readable and writable by the user only.
class NewFile {
public:
    static std::expected<NewFile, std::string> create(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_file.path(); }
    std::expected<void, std::string> write(std::span<const std::uint8_t> bytes);
    // Writes everything to the disk and closes the file; later writes fail.
    std::expected<void, std::string> finish();
    // Writes everything to the disk and keeps the file for reading only (see HeldFile); later
    // writes fail.
    std::expected<HeldFile, std::string> finish_for_reading();

private:
    explicit NewFile(OpenFile file)
        : m_file(std::move(file))
    {
    }

    OpenFile m_file;
};

// A written file held open to be read, never opened by its name again: what is read through it is
// what the file holds while it is held. On Windows it shares reading only, so nobody can write,
// rename or delete the file until it is closed, and a program can still be started from it.
class HeldFile {
public:
    const std::filesystem::path& path() const { return m_file.path(); }
    // Feeds the whole file, from its start, to `consume` in pieces; the first error of either ends it.
    std::expected<void, std::string> read_all(
        const std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>& consume);
    // Closes the file and removes it.
    void discard() noexcept;

private:
    friend class NewFile;
    explicit HeldFile(OpenFile file)
        : m_file(std::move(file))
    {
    }

    OpenFile m_file;
};

// Decides whether a release may be installed from the very bytes the install step reads: it is fed
// them in order, then asked once.
class ReleaseCheck {
public:
    virtual ~ReleaseCheck() = default;
    virtual void update(std::span<const std::uint8_t> bytes) = 0;
    virtual std::expected<void, std::string> finish() = 0;
};

// The running program's file, as it was started.
std::expected<std::filesystem::path, std::string> running_program();

// Installs the downloaded release over `program` (see above), but only when `check` accepts the
// bytes installed: Linux feeds it the bytes as they are copied into the new program file, which
// takes the program's name only once they pass; Windows feeds it the installer's bytes through the
// held file, and starts the installer from that file while it is still held. Nothing is changed
// when it fails before the last step.
std::expected<void, std::string> install_release(
    HeldFile& release, ReleaseCheck& check, const std::filesystem::path& program);

} // namespace nimbradock::os::io
