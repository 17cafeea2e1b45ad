#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/io/release_files.h"
#include "os/io/secure_random.h"
#include "os/io/system_error_text.h"

namespace nimbradock::os::io {
namespace {

constexpr mode_t kProgramMode = 0755;
constexpr std::size_t kReadChunkBytes = 64 * 1024;

std::string failed(std::string_view what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + system_error_text(error);
}

} // namespace

std::expected<NewFile, std::string> NewFile::create(const std::filesystem::path& path)
{
    // Readable too: a finished download is read back through this descriptor, not by its name.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return std::unexpected(failed("cannot create", path, errno));
    return NewFile(OpenFile(path, descriptor));
}

void OpenFile::close() noexcept
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

std::expected<void, std::string> NewFile::write(std::span<const std::uint8_t> bytes)
{
    if (!m_file.is_open())
        return std::unexpected("cannot write " + path().string() + ": it is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(m_file.handle()), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(failed("cannot write", path(), errno));
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, std::string> NewFile::finish()
{
    if (!m_file.is_open())
        return std::unexpected("cannot finish " + path().string() + ": it is closed");
    const int descriptor = static_cast<int>(m_file.release());
    const bool synced = ::fsync(descriptor) == 0;
    const int error = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!synced || !closed)
        return std::unexpected(failed("cannot write", path(), synced ? errno : error));
    return {};
}

std::expected<HeldFile, std::string> NewFile::finish_for_reading()
{
    if (!m_file.is_open())
        return std::unexpected("cannot finish " + path().string() + ": it is closed");
    if (::fsync(static_cast<int>(m_file.handle())) != 0)
        return std::unexpected(failed("cannot write", path(), errno));
    return HeldFile(std::move(m_file));
}

std::expected<void, std::string> HeldFile::read_all(
    const std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>& consume)
{
    if (!m_file.is_open())
        return std::unexpected("cannot read " + path().string() + ": it is closed");
    std::vector<std::uint8_t> buffer(kReadChunkBytes);
    off_t offset = 0;
    while (true) {
        const ssize_t count = ::pread(static_cast<int>(m_file.handle()), buffer.data(), buffer.size(), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::unexpected(failed("cannot read", path(), errno));
        if (count == 0)
            return {};
        if (auto consumed = consume(std::span(buffer.data(), static_cast<std::size_t>(count))); !consumed)
            return consumed;
        offset += count;
    }
}

std::expected<std::filesystem::path, std::string> running_program()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected("cannot find the running program: " + error.message());
    return self;
}

std::expected<void, std::string> install_release(
    HeldFile& release, ReleaseCheck& check, const std::filesystem::path& program)
{
    // The new program is written beside the old one, so the final rename stays on one file
    // system and replaces the name in one step: a reader sees the old file or the new, whole.
    auto suffix = secure_random_hex(8);
    if (!suffix)
        return std::unexpected(suffix.error());
    const std::string name = "." + program.filename().string() + ".update-" + *suffix;
    const std::filesystem::path staged = program.parent_path() / name;

    auto file = NewFile::create(staged);
    if (!file)
        return std::unexpected("cannot replace " + program.string() + ": " + file.error());
    auto discard = [&](std::string error) {
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
        return std::unexpected(std::move(error));
    };
    // The check sees exactly the bytes the new program file receives.
    auto copied = release.read_all([&](std::span<const std::uint8_t> bytes) {
        check.update(bytes);
        return file->write(bytes);
    });
    if (!copied)
        return discard(copied.error());
    if (auto finished = file->finish(); !finished)
        return discard(finished.error());
    if (auto checked = check.finish(); !checked)
        return discard(checked.error());
    if (::chmod(staged.c_str(), kProgramMode) != 0)
        return discard(failed("cannot make executable", staged, errno));
    if (::rename(staged.c_str(), program.c_str()) != 0)
        return discard(failed("cannot replace", program, errno));
    return {};
}

} // namespace nimbradock::os::io
