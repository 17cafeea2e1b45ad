#include <cerrno>
#include <climits>
#include <fstream>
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

std::string failed(std::string_view what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + system_error_text(error);
}

} // namespace

std::expected<NewFile, std::string> NewFile::create(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return std::unexpected(failed("cannot create", path, errno));
    return NewFile(path, descriptor);
}

void NewFile::close() noexcept
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

std::expected<void, std::string> NewFile::write(std::span<const std::uint8_t> bytes)
{
    if (m_handle < 0)
        return std::unexpected("cannot write " + m_path.string() + ": it is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(m_handle), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(failed("cannot write", m_path, errno));
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, std::string> NewFile::finish()
{
    if (m_handle < 0)
        return std::unexpected("cannot finish " + m_path.string() + ": it is closed");
    const bool synced = ::fsync(static_cast<int>(m_handle)) == 0;
    const int error = errno;
    const bool closed = ::close(static_cast<int>(m_handle)) == 0;
    m_handle = -1;
    if (!synced || !closed)
        return std::unexpected(failed("cannot write", m_path, synced ? errno : error));
    return {};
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
    const std::filesystem::path& release, const std::filesystem::path& program)
{
    // The new program is written beside the old one, so the final rename stays on one file
    // system and replaces the name in one step: a reader sees the old file or the new, whole.
    auto suffix = secure_random_hex(8);
    if (!suffix)
        return std::unexpected(suffix.error());
    const std::string name = "." + program.filename().string() + ".update-" + *suffix;
    const std::filesystem::path staged = program.parent_path() / name;

    std::ifstream in(release, std::ios::binary);
    if (!in)
        return std::unexpected("cannot read the release " + release.string());
    auto file = NewFile::create(staged);
    if (!file)
        return std::unexpected("cannot replace " + program.string() + ": " + file.error());
    auto discard = [&](std::string error) {
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
        return std::unexpected(std::move(error));
    };
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        auto bytes
            = std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(in.gcount()));
        if (auto written = file->write(bytes); !written)
            return discard(written.error());
    }
    if (!in.eof())
        return discard("cannot read the release " + release.string());
    if (auto finished = file->finish(); !finished)
        return discard(finished.error());
    if (::chmod(staged.c_str(), kProgramMode) != 0)
        return discard(failed("cannot make executable", staged, errno));
    if (::rename(staged.c_str(), program.c_str()) != 0)
        return discard(failed("cannot replace", program, errno));
    return {};
}

} // namespace nimbradock::os::io
