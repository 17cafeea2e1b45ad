#include <filesystem>
#include <future>

#include <gtest/gtest.h>
#include <unistd.h>

#include "fake_https.h"
#include "shell/shell_updater.h"
#include "test_signer.h"

namespace nimbradock::shell {
namespace {

using nlohmann::json;
using updater::testing::Answer;
using updater::testing::bytes_of;
using updater::testing::FakeServer;
using updater::testing::TestSigner;

constexpr const char* kEndpoint = "https://updates.test/updates/latest.json";
constexpr const char* kReleaseUrl = "https://downloads.test/release";
constexpr const char* kPlatform = "linux-x86_64";

// The updater facility over an in-memory server; every reply and page event is recorded.
class ShellUpdaterTest : public ::testing::Test {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder);
        m_release.assign(200'000, 'r');
        publish("0.2.0");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void publish(const std::string& version)
    {
        json manifest = { { "version", version },
            { "platforms",
                { { kPlatform,
                    { { "url", kReleaseUrl }, { "size", m_release.size() },
                        { "signature",
                            m_signer.sign(
                                bytes_of(m_release), TestSigner::release_comment(version, kPlatform)) } } } } } };
        m_server.answers[kEndpoint] = Answer { .body = manifest.dump() };
        m_server.answers[kReleaseUrl] = Answer { .body = m_release };
    }

    ShellUpdater& facility()
    {
        if (!m_facility) {
            auto made = updater::Updater::create(updater::UpdaterSettings { .endpoint = kEndpoint,
                                                     .public_key = m_signer.configured_public_key(),
                                                     .running_version = "0.1.4",
                                                     .platform = kPlatform,
                                                     .download_folder = m_folder },
                m_server.transport(),
                [this](os::io::HeldFile& release, os::io::ReleaseCheck& check) -> std::expected<void, std::string> {
                    auto content = updater::testing::read_checked(release, check);
                    if (!content)
                        return std::unexpected(content.error());
                    ++m_installs;
                    return {};
                });
            m_facility.emplace(m_events, std::move(made));
        }
        return *m_facility;
    }

    template<typename Start> CommandResult answer(Start start)
    {
        std::promise<CommandResult> reply;
        start(facility(), [&reply](CommandResult result) { reply.set_value(std::move(result)); });
        return reply.get_future().get();
    }
    CommandResult check()
    {
        return answer([](ShellUpdater& u, Dispatcher::Reply r) { u.check(std::chrono::milliseconds(20000), r); });
    }
    CommandResult install()
    {
        return answer([](ShellUpdater& u, Dispatcher::Reply r) { u.install(r); });
    }

    const TestSigner m_signer { 5, { 9, 8, 7, 6, 5, 4, 3, 2 } };
    // One folder per test and process: ctest runs the cases side by side, and one case's clean-up must not
    // remove the download folder of another.
    const std::filesystem::path m_folder = std::filesystem::path(::testing::TempDir())
        / ("nimbradock-shell-updater-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
            + "-" + std::to_string(getpid()));
    std::string m_release;
    FakeServer m_server;
    std::vector<json> m_page_events;
    CallbackEmitter m_events { [this](std::string_view event, const nlohmann::ordered_json& payload) {
        EXPECT_EQ(event, kUpdaterProgressEvent);
        m_page_events.push_back(json::parse(payload.dump()));
    } };
    int m_installs = 0;
    std::optional<ShellUpdater> m_facility;
};

TEST_F(ShellUpdaterTest, CheckThenInstallAnswersAsThePageExpectsWithProgressEvents)
{
    EXPECT_EQ(check(), CommandResult(Json { { "version", "0.2.0" } }));
    EXPECT_EQ(install(), CommandResult(Json(nullptr)));
    EXPECT_EQ(m_installs, 1);
    ASSERT_GE(m_page_events.size(), 3u);
    EXPECT_EQ(m_page_events.front(), (json { { "event", "Started" }, { "contentLength", 200'000 } }));
    EXPECT_EQ(m_page_events.back(), (json { { "event", "Finished" } }));
    std::uint64_t chunks = 0;
    for (std::size_t i = 1; i + 1 < m_page_events.size(); ++i) {
        EXPECT_EQ(m_page_events[i]["event"], "Progress");
        chunks += m_page_events[i]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(chunks, 200'000u);
}

TEST_F(ShellUpdaterTest, NothingNewerAnswersNullAndThereIsThenNothingToInstall)
{
    publish("0.1.4");
    EXPECT_EQ(check(), CommandResult(Json(nullptr)));
    EXPECT_EQ(install(),
        CommandResult(std::unexpected(std::string("there is no update to install: no check has found one"))));
    EXPECT_EQ(m_installs, 0);
}

TEST_F(ShellUpdaterTest, FailuresAreTheErrorTextOfTheReply)
{
    m_server.answers[kEndpoint].body = "not json";
    EXPECT_EQ(check(), CommandResult(std::unexpected(std::string("the release manifest is not valid JSON"))));
    publish("0.2.0");
    ASSERT_TRUE(check());
    m_server.answers[kReleaseUrl].body[1] = 'X';
    EXPECT_EQ(install(),
        CommandResult(
            std::unexpected(std::string("release 0.2.0 refused: the release's signature does not match the file"))));
    EXPECT_EQ(m_installs, 0);
}

TEST(ShellUpdater, ABuildWithoutAWorkingUpdaterSaysWhyOnEveryCommand)
{
    CallbackEmitter events([](std::string_view, const nlohmann::ordered_json&) {});
    ShellUpdater facility(events, std::unexpected(std::string("the configured public key is not valid base64")));
    std::promise<CommandResult> reply;
    facility.check(std::chrono::milliseconds(1), [&](CommandResult result) { reply.set_value(std::move(result)); });
    EXPECT_EQ(reply.get_future().get(),
        CommandResult(std::unexpected(std::string("the configured public key is not valid base64"))));
}

TEST(ShellUpdater, TheBuildsOwnSettingsMakeAWorkingUpdater)
{
    auto made = make_build_updater();
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(made->settings().endpoint.ends_with("/updates/latest.json"));
}

} // namespace
} // namespace nimbradock::shell
