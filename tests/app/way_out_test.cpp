// Every way out of the dock ends its work before the pools are joined: a browser sign-in whose
// waiter sits on the blocking pool is cancelled, so the process ends at once instead of after the
// attempt's five minutes.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "../window_model/sim_fixture.h"
#include "app/command_bindings.h"
#include "app/dock_lifecycle.h"

namespace nimbradock {
namespace {

using namespace std::chrono_literals;

// The desktop's opener hands the sign-in address to a stand-in browser that writes it down, so
// the test knows when the attempt is waiting.
class StandInBrowser {
public:
    StandInBrowser()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_work = std::filesystem::path(::testing::TempDir()) / (std::string("way_out.") + test->name());
        std::filesystem::remove_all(m_work);
        std::filesystem::create_directories(m_work / "empty");
        const auto script = m_work / "browser.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << address_file().string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("BROWSER", script.c_str(), 1);
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS" })
            setenv(name, (m_work / "empty").c_str(), 1);
        for (const char* name :
            { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID" })
            unsetenv(name);
    }

    std::filesystem::path address_file() const { return m_work / "opened-address"; }

    bool wait_for_address(std::chrono::seconds patience) const
    {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(address_file()) && std::filesystem::file_size(address_file()) > 0)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

private:
    std::filesystem::path m_work;
};

const Json kConfig = { { "apiKey", "test-api-key" }, { "authDomain", "nimbradock-test.firebaseapp.com" },
    { "projectId", "nimbradock-test" }, { "storageBucket", "nimbradock-test.appspot.com" },
    { "messagingSenderId", "1234567890" }, { "appId", "1:1234567890:web:abcdef" } };

TEST(WayOut, EndsAWaitingSignInAndJoinsThePoolsWithinASecond)
{
    StandInBrowser browser;
    auto desktop = testing::make_sim_desktop(nlohmann::json::object());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    auto executor = std::make_unique<Executor>();
    AppContext app(desktop, events, *executor);
    Dispatcher dispatcher(*executor);
    bind_all_commands(dispatcher, app);
    DockLifecycle lifecycle(app);

    std::promise<CommandResult> answered;
    auto answer = answered.get_future();
    dispatcher.dispatch("start_browser_google_auth", { { "config", kConfig } },
        [&answered](CommandResult result) { answered.set_value(std::move(result)); });
    ASSERT_TRUE(browser.wait_for_address(30s)) << "the sign-in never opened its address";

    const auto leaving = std::chrono::steady_clock::now();
    lifecycle.way_out();
    executor.reset();
    const auto took = std::chrono::steady_clock::now() - leaving;

    EXPECT_LT(took, 1s) << "the way out waited " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
    const CommandResult result = answer.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cancelled");
}

} // namespace
} // namespace nimbradock
