// The sign-in through the desktop's real opener program, replaced by a stand-in that records its
// command line and environment: every user of the machine can read those, so neither may hold the
// attempt's state or its cookie, and the sign-in still completes through the address it was given.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "sign_in_fixture.h"

namespace nimbradock::browser_auth::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Puts a stand-in "xdg-open" first on PATH for the test's life.
class StandInOpener {
public:
    StandInOpener()
    {
        fs::create_directories(m_folder);
        const fs::path script = m_folder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$0\" \"$@\" > '"
                + (m_folder / "arguments.tmp").string() + "'\n" + "env > '" + (m_folder / "environment").string()
                + "'\n" + "mv '" + (m_folder / "arguments.tmp").string() + "' '" + arguments().string() + "'\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_saved_path = path ? path : "";
        ::setenv("PATH", (m_folder.string() + ":" + m_saved_path).c_str(), 1);
    }
    ~StandInOpener()
    {
        ::setenv("PATH", m_saved_path.c_str(), 1);
        fs::remove_all(m_folder);
    }
    fs::path arguments() const { return m_folder / "arguments"; }
    fs::path environment() const { return m_folder / "environment"; }

    // The command line the opener was started with, once it has run.
    std::string wait_for_arguments() const
    {
        for (auto waited = 0ms; waited < std::chrono::duration_cast<std::chrono::milliseconds>(kOutcomeWait);
             waited += 20ms) {
            if (fs::exists(arguments()))
                return read_file(arguments());
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

private:
    fs::path m_folder = fs::temp_directory_path() / ("nimbradock-opener-" + std::to_string(::getpid()));
    std::string m_saved_path;
};

TEST_F(SignInServerTest, NeitherTheOpenersCommandLineNorItsEnvironmentHoldsTheStateOrTheCookie)
{
    StandInOpener stand_in;
    SystemUrlOpener opener;
    std::shared_future<SignInOutcome> outcome
        = std::async(std::launch::async, [&] { return m_sign_in->start(config(), opener); });
    m_started.push_back(outcome);

    const std::string arguments = stand_in.wait_for_arguments();
    ASSERT_FALSE(arguments.empty()) << "the opener was not started";
    const std::string environment = read_file(stand_in.environment());
    ASSERT_FALSE(environment.empty());

    // The browser's part: it loads the address it was given and signs in from the page.
    std::smatch match;
    static const std::regex kAddress(R"(http://localhost:(\d+)/\?code=([0-9a-f]{32}))");
    ASSERT_TRUE(std::regex_search(arguments, match, kAddress)) << arguments;
    OpenedPage page { static_cast<std::uint16_t>(std::stoi(match[1].str())), match[2].str(), {}, {} };
    load_page(page);
    const std::string cookie_value = page.cookie.substr(page.cookie.find('=') + 1);

    for (const auto& [what, text] : { std::pair { "command line", arguments }, { "environment", environment } }) {
        SCOPED_TRACE(what);
        EXPECT_EQ(text.find(page.state), std::string::npos) << "the state is on the opener's " << what;
        EXPECT_EQ(text.find(cookie_value), std::string::npos) << "the cookie is on the opener's " << what;
    }
    // What the opener's command line does hold is spent once the browser has loaded the page.
    EXPECT_EQ(parse_answer(http_exchange(page.port, request("GET", page.address_target(), page.port)).value_or(""))
                  .status_line,
        "HTTP/1.1 403 Forbidden");

    const auto answer = http_exchange(page.port,
        request("POST", "/callback", page.port, callback_body(page.state, R"("idToken":"id")"), page.cookie_line()));
    EXPECT_EQ(parse_answer(answer.value_or("")).body, R"({"ok":true})");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["idToken"], "id");
}

} // namespace
} // namespace nimbradock::browser_auth::testing
