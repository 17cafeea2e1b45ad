// The XDG autostart entry: written with this program's path, read back, removed; an entry that
// starts another program or is hidden does not count.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "os/autostart.h"

namespace nimbradock::os {
namespace {

class XdgAutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test and process: ctest runs the cases side by side.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        config = std::filesystem::path(::testing::TempDir())
            / ("xdg_autostart_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }

    void TearDown() override { std::filesystem::remove_all(config); }

    std::string entry_text() const
    {
        std::ifstream file(entry());
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::filesystem::path entry() const { return config / "autostart" / "com.corvel.nimbraos.taskmanager.desktop"; }

    std::filesystem::path config;
    std::unique_ptr<Autostart> autostart = make_system_autostart();
};

TEST_F(XdgAutostartTest, WrittenReadBackAndRemoved)
{
    EXPECT_EQ(autostart->is_registered(), false);
    ASSERT_TRUE(autostart->register_program());
    EXPECT_EQ(autostart->is_registered(), true);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string text = entry_text();
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\nName=NimbraDock\n")) << text;
    EXPECT_NE(text.find("\nExec=\"" + self + "\"\n"), std::string::npos) << "its own path, quoted, no arguments";
    ASSERT_TRUE(autostart->register_program()) << "registering twice is no fault";
    ASSERT_TRUE(autostart->unregister_program());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_EQ(autostart->is_registered(), false);
    EXPECT_TRUE(autostart->unregister_program()) << "nothing to remove is no fault";
}

TEST_F(XdgAutostartTest, AnEntryForAnotherProgramOrAHiddenOneDoesNotCount)
{
    std::filesystem::create_directories(entry().parent_path());
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=\"/opt/old/nimbradock\"\n";
    EXPECT_EQ(autostart->is_registered(), false);
    ASSERT_TRUE(autostart->register_program());
    std::ofstream(entry(), std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(autostart->is_registered(), false);
}

TEST_F(XdgAutostartTest, AnUnwritableFolderIsReported)
{
    std::filesystem::create_directories(config);
    std::ofstream(config / "autostart") << "a file where the folder belongs";
    const auto done = autostart->register_program();
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find("autostart"), std::string::npos) << done.error();
}

} // namespace
} // namespace nimbradock::os
