#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "os/io/release_files.h"

namespace nimbradock::os::io {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_all(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// A check that records what it is fed and gives the answer it is told.
struct RecordingCheck final : ReleaseCheck {
    std::expected<void, std::string> answer;
    std::string fed;
    int finished = 0;
    void update(std::span<const std::uint8_t> bytes) override
    {
        fed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::expected<void, std::string> finish() override
    {
        ++finished;
        return answer;
    }
};

class ReleaseFiles : public ::testing::Test {
protected:
    // A download as the updater leaves it: written, then held for reading.
    HeldFile held(const fs::path& path, const std::string& text)
    {
        auto file = NewFile::create(path);
        EXPECT_TRUE(file.has_value()) << file.error();
        EXPECT_TRUE(file->write(bytes_of(text)).has_value());
        auto held = file->finish_for_reading();
        EXPECT_TRUE(held.has_value()) << held.error();
        return std::move(*held);
    }

    void SetUp() override { fs::create_directories(m_folder); }
    void TearDown() override { fs::remove_all(m_folder); }

    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    }

    const fs::path m_folder = fs::temp_directory_path()
        / ("nimbradock-release-files-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// A download goes only to a name that did not exist: neither a file nor a link planted there
// beforehand is written through.
TEST_F(ReleaseFiles, ANewFileIsNeverAnExistingNameOrALink)
{
    const fs::path taken = m_folder / "taken";
    write_all(taken, "someone else's");
    EXPECT_FALSE(NewFile::create(taken).has_value());
    EXPECT_EQ(read_all(taken), "someone else's");

    const fs::path link = m_folder / "link";
    fs::create_symlink(m_folder / "target", link);
    EXPECT_FALSE(NewFile::create(link).has_value());
    EXPECT_FALSE(fs::exists(m_folder / "target"));

    auto file = NewFile::create(m_folder / "fresh");
    ASSERT_TRUE(file.has_value()) << file.error();
    const std::string text = "release bytes";
    ASSERT_TRUE(file->write(bytes_of(text)).has_value());
    ASSERT_TRUE(file->finish().has_value());
    EXPECT_FALSE(file->write(std::span<const std::uint8_t>()).has_value()) << "written after finish";
    EXPECT_EQ(read_all(m_folder / "fresh"), text);
    EXPECT_EQ(
        fs::status(m_folder / "fresh").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The release takes the program's name whole and executable once the check accepts the bytes
// copied, and nothing is left beside it.
TEST_F(ReleaseFiles, AnInstalledReleaseReplacesTheProgramInOneStep)
{
    const fs::path program = m_folder / "nimbradock";
    write_all(program, "old program");
    const std::string release_text(200'000, 'n');
    HeldFile release = held(m_folder / "downloaded", release_text);

    RecordingCheck check;
    auto installed = install_release(release, check, program);
    ASSERT_TRUE(installed.has_value()) << installed.error();
    EXPECT_EQ(read_all(program), release_text);
    EXPECT_EQ(check.fed, release_text);
    EXPECT_EQ(check.finished, 1);
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
            | fs::perms::others_exec);
    release.discard();
    EXPECT_EQ(entries(), 1u) << "a staged file was left beside the program";
}

// A held file is read through its handle: another file renamed over its name afterwards is
// neither read nor installed.
TEST_F(ReleaseFiles, AHeldFileIsReadThroughItsHandleNotItsName)
{
    const fs::path program = m_folder / "nimbradock";
    const fs::path download = m_folder / "downloaded";
    write_all(program, "old program");
    HeldFile release = held(download, "checked release");
    write_all(m_folder / "unsigned", "unsigned script");
    fs::rename(m_folder / "unsigned", download);

    RecordingCheck check;
    ASSERT_TRUE(install_release(release, check, program).has_value());
    EXPECT_EQ(check.fed, "checked release");
    EXPECT_EQ(read_all(program), "checked release");
}

// A release the check refuses, or that cannot be read, changes nothing and leaves nothing behind.
TEST_F(ReleaseFiles, AFailedInstallationLeavesTheProgramAsItWas)
{
    const fs::path program = m_folder / "nimbradock";
    write_all(program, "old program");
    {
        HeldFile release = held(m_folder / "refused", "bytes the check refuses");
        RecordingCheck check;
        check.answer = std::unexpected(std::string("the release's signature does not match the file"));
        auto installed = install_release(release, check, program);
        ASSERT_FALSE(installed.has_value());
        EXPECT_EQ(installed.error(), "the release's signature does not match the file");
        release.discard();
    }
    {
        HeldFile release = held(m_folder / "closed", "a release closed before it is read");
        release.discard();
        RecordingCheck check;
        auto installed = install_release(release, check, program);
        ASSERT_FALSE(installed.has_value());
        EXPECT_NE(installed.error().find("closed"), std::string::npos) << installed.error();
        EXPECT_EQ(check.finished, 0);
    }
    EXPECT_EQ(read_all(program), "old program");
    EXPECT_EQ(entries(), 1u);
}

} // namespace
} // namespace nimbradock::os::io
