#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_https.h"
#include "test_signer.h"
#include "updater/updater.h"

namespace nimbradock::updater {
namespace {

using nlohmann::json;
using os::io::HttpsFailure;
using testing::Answer;
using testing::bytes_of;
using testing::FakeServer;
using testing::TestSigner;

constexpr const char* kEndpoint = "https://updates.test/updates/latest.json";
constexpr const char* kReleaseUrl = "https://downloads.test/nimbradock-setup-0.2.0.exe";
constexpr const char* kPlatform = "windows-x86_64";

struct Events final : DownloadObserver {
    std::vector<std::string> log;
    std::uint64_t received_bytes = 0;
    void started(std::optional<std::uint64_t> total) override
    {
        log.push_back("started " + (total ? std::to_string(*total) : std::string("?")));
    }
    void received(std::uint64_t bytes) override { received_bytes += bytes; }
    void finished() override { log.push_back("finished"); }
};

std::string release_bytes()
{
    std::string bytes;
    for (int i = 0; i < 150'000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) % 251));
    return bytes;
}

class UpdaterFlow : public ::testing::Test {
public:
    const TestSigner m_signer { 42, { 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18 } };
    const std::string m_release = release_bytes();
    FakeServer m_server;
    std::filesystem::path m_folder;
    std::vector<std::string> m_installed; // the content of each file handed to the install step
    std::expected<void, std::string> m_install_result;

    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
            / ("nimbradock-updater-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        publish(
            "0.2.0", m_release, m_signer.sign(bytes_of(m_release), TestSigner::release_comment("0.2.0", kPlatform)));
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void publish(std::string version, const std::string& file, std::string signature, std::uint64_t size = 0)
    {
        json manifest = {
            { "version", version }, { "notes", "n" }, { "pub_date", "2026-05-20T10:00:00Z" },
            { "platforms",
                { { kPlatform,
                    { { "url", kReleaseUrl }, { "size", size ? size : file.size() }, { "signature", signature } } } } }
        };
        m_server.answers[kEndpoint] = Answer { .body = manifest.dump() };
        m_server.answers[kReleaseUrl] = Answer { .body = file };
    }

    Updater updater(std::string running = "0.1.4")
    {
        UpdaterSettings settings { .endpoint = kEndpoint,
            .public_key = m_signer.configured_public_key(),
            .running_version = std::move(running),
            .platform = kPlatform,
            .download_folder = m_folder,
            .download_suffix = ".exe" };
        auto install = [this](os::io::HeldFile& file, os::io::ReleaseCheck& check) -> std::expected<void, std::string> {
            auto content = testing::read_checked(file, check);
            if (!content)
                return std::unexpected(content.error());
            m_installed.push_back(*content);
            return m_install_result;
        };
        return make(std::move(settings), install);
    }

    Updater make(UpdaterSettings settings, InstallRelease install)
    {
        auto created = Updater::create(std::move(settings), m_server.transport(), std::move(install));
        EXPECT_TRUE(created) << created.error();
        return std::move(created.value());
    }

    // Checks, then installs what the check offered.
    std::expected<void, std::string> check_and_install(Events& events) { return check_and_install(updater(), events); }
    std::expected<void, std::string> check_and_install(const Updater& u, Events& events)
    {
        auto offered = u.check(std::chrono::milliseconds(20'000), {});
        if (!offered)
            return std::unexpected("check: " + offered.error());
        if (!*offered)
            return std::unexpected(std::string("check: nothing offered"));
        return u.download_and_install(**offered, events, {});
    }

    bool download_folder_is_empty() const { return std::filesystem::is_empty(m_folder); }
};

TEST_F(UpdaterFlow, AGoodReleaseIsDownloadedWithProgressVerifiedAndInstalled)
{
    Events events;
    auto installed = check_and_install(events);
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_EQ(m_installed.size(), 1u);
    EXPECT_EQ(m_installed[0], m_release);
    EXPECT_EQ(events.log, (std::vector<std::string> { "started 150000", "finished" }));
    EXPECT_EQ(events.received_bytes, m_release.size());
    EXPECT_TRUE(download_folder_is_empty()) << "the downloaded release is removed after installing";
    EXPECT_EQ(m_server.requested, (std::vector<std::string> { kEndpoint, kReleaseUrl }));
}

TEST_F(UpdaterFlow, ReleasesThatFailACheckAreRefusedAndNothingIsInstalled)
{
    struct Case {
        const char* name;
        std::function<void(UpdaterFlow&)> arrange;
        const char* error;
    };
    const auto comment = TestSigner::release_comment("0.2.0", kPlatform);
    const Case cases[] = {
        { "a flipped byte", [](UpdaterFlow& t) { t.m_server.answers[kReleaseUrl].body[77'777] ^= 0x20; },
            "release 0.2.0 refused: the release's signature does not match the file" },
        { "a truncated download without a length",
            [](UpdaterFlow& t) {
                t.m_server.answers[kReleaseUrl].body.resize(100'000);
                t.m_server.answers[kReleaseUrl].send_length = false;
            },
            "release 0.2.0 refused: the download was cut short: 100000 of 150000 bytes" },
        { "a connection lost midway",
            [](UpdaterFlow& t) {
                t.m_server.answers[kReleaseUrl].body.resize(90'000);
                t.m_server.answers[kReleaseUrl].send_length = false;
                t.m_server.answers[kReleaseUrl].failure = HttpsFailure::Kind::Failed;
            },
            "release 0.2.0 refused: the download failed: Connection reset" },
        { "a length other than the manifest's",
            [](UpdaterFlow& t) { t.m_server.answers[kReleaseUrl].body.resize(149'999); },
            "release 0.2.0 refused: the download failed: the server offers 149999 bytes, the manifest announces "
            "150000" },
        { "more bytes than announced",
            [](UpdaterFlow& t) {
                t.m_server.answers[kReleaseUrl].body += "extra";
                t.m_server.answers[kReleaseUrl].send_length = false;
            },
            "release 0.2.0 refused: the download failed: the download is longer than the 150000 bytes the manifest "
            "announces" },
        { "a signature by another key",
            [&](UpdaterFlow& t) {
                const TestSigner other(9, { 1, 1, 1, 1, 1, 1, 1, 1 });
                t.publish("0.2.0", t.m_release, other.sign(bytes_of(t.m_release), comment));
            },
            "release 0.2.0 refused: it is signed by another key (key id 0101010101010101, expected 1807F6E5D4C3B2A1)" },
        { "an older signed release passed off as newer",
            [](UpdaterFlow& t) {
                t.publish("0.2.0", t.m_release,
                    t.m_signer.sign(bytes_of(t.m_release), TestSigner::release_comment("0.1.0", kPlatform)));
            },
            "release 0.2.0 refused: the signature is for version 0.1.0, not 0.2.0" },
        { "another platform's release",
            [](UpdaterFlow& t) {
                t.publish("0.2.0", t.m_release,
                    t.m_signer.sign(bytes_of(t.m_release), TestSigner::release_comment("0.2.0", "linux-x86_64")));
            },
            "release 0.2.0 refused: the signature is for linux-x86_64, not windows-x86_64" },
        { "a signature without version and platform",
            [](UpdaterFlow& t) {
                t.publish("0.2.0", t.m_release, t.m_signer.sign(bytes_of(t.m_release), "timestamp:1\tfile:x"));
            },
            "release 0.2.0 refused: the signature does not name the release's version and platform" },
        { "a legacy signature of the whole file (forged, with the key's id)",
            [&](UpdaterFlow& t) {
                t.publish("0.2.0", t.m_release, t.m_signer.signature_file("Ed", Ed25519Signature {}, comment));
            },
            "release 0.2.0 refused: legacy signatures are not accepted; sign with the prehashed form" },
        { "a signature that is not one",
            [](UpdaterFlow& t) { t.publish("0.2.0", t.m_release, "-----BEGIN PGP SIGNATURE-----"); },
            "release 0.2.0 refused: the signature is not a signature file: comment, signature, trusted comment and "
            "comment signature lines" },
        { "a download address that answers 404", [](UpdaterFlow& t) { t.m_server.answers[kReleaseUrl].status = 404; },
            "release 0.2.0 refused: the download failed: the server answered HTTP 404" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange(*this);
        Events events;
        auto installed = check_and_install(events);
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), c.error);
        EXPECT_TRUE(m_installed.empty());
        EXPECT_TRUE(download_folder_is_empty()) << "a refused download is removed";
    }
}

TEST_F(UpdaterFlow, TheCheckOffersOnlyANewerReleaseForThisPlatform)
{
    struct Case {
        const char* running;
        const char* published;
        bool offered;
    };
    const Case cases[] = {
        { "0.1.4", "0.2.0", true },
        { "0.1.4", "0.1.10", true },
        { "0.2.0-beta.2", "0.2.0", true },
        { "0.2.0", "0.2.0", false },
        { "0.2.0", "0.2.0+rebuild", false },
        { "0.3.0", "0.2.0", false },
        { "0.2.0", "0.2.0-rc.1", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " running, " + c.published + " published");
        publish(c.published, m_release, "s");
        auto offered = updater(c.running).check(std::chrono::milliseconds(1000), {});
        ASSERT_TRUE(offered) << offered.error();
        EXPECT_EQ(offered->has_value(), c.offered);
        if (c.offered) {
            EXPECT_EQ((*offered)->version, c.published);
        }
    }
    json manifest = json::parse(m_server.answers[kEndpoint].body);
    manifest["platforms"] = { { "linux-x86_64", manifest["platforms"][kPlatform] } };
    m_server.answers[kEndpoint].body = manifest.dump();
    EXPECT_EQ(updater().check(std::chrono::milliseconds(1000), {}).value(), std::nullopt)
        << "a release without a file for this platform is not offered";
}

TEST_F(UpdaterFlow, AFailedCheckSaysWhy)
{
    struct Case {
        const char* name;
        Answer answer;
        const char* error;
    };
    const Case cases[] = {
        { "not JSON", Answer { .body = "<html>502 Bad Gateway</html>" }, "the release manifest is not valid JSON" },
        { "a server error", Answer { .status = 500, .body = "oops" },
            "the update check failed: the server answered HTTP 500" },
        { "a stalled server", Answer { .body = "", .failure = HttpsFailure::Kind::TimedOut },
            "the update check timed out after 1500 ms" },
        { "an endless manifest", Answer { .body = std::string(2 * 1024 * 1024, ' '), .send_length = false },
            "the update check failed: the answer is larger than 1048576 bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.answers[kEndpoint] = c.answer;
        auto offered = updater().check(std::chrono::milliseconds(1500), {});
        ASSERT_FALSE(offered);
        EXPECT_EQ(offered.error(), c.error);
    }
}

TEST_F(UpdaterFlow, AnOlderReleaseIsRefusedEvenWhenAskedToInstallIt)
{
    const Updater u = updater("0.3.0");
    AvailableRelease older { .version = "0.2.0",
        .notes = "",
        .pub_date = "",
        .file = { .url = kReleaseUrl, .size = m_release.size(), .signature = "s" } };
    Events events;
    auto installed = u.download_and_install(older, events, {});
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "release 0.2.0 refused: it is not newer than the running version 0.3.0");
    EXPECT_TRUE(events.log.empty());
    EXPECT_EQ(m_server.requested.size(), 0u) << "nothing is downloaded";
}

TEST_F(UpdaterFlow, AFailedInstallStepIsReportedAsSuchAndTheDownloadIsRemoved)
{
    m_install_result = std::unexpected(std::string("the installer failed with exit code 2"));
    Events events;
    auto installed = check_and_install(events);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "release 0.2.0 could not be installed: the installer failed with exit code 2");
    EXPECT_TRUE(download_folder_is_empty());
}

// A check that hands on to the updater's own, and does something once that has accepted.
struct ThenCheck final : os::io::ReleaseCheck {
    os::io::ReleaseCheck& inner;
    std::function<void()> then;
    ThenCheck(os::io::ReleaseCheck& checked, std::function<void()> after)
        : inner(checked)
        , then(std::move(after))
    {
    }
    void update(std::span<const std::uint8_t> bytes) override { inner.update(bytes); }
    std::expected<void, std::string> finish() override
    {
        auto verdict = inner.finish();
        if (verdict)
            then();
        return verdict;
    }
};

struct ThenEvents final : DownloadObserver {
    std::function<void()> at_finish;
    void started(std::optional<std::uint64_t>) override { }
    void received(std::uint64_t) override { }
    void finished() override { at_finish(); }
};

// Another file put in the download's place, renamed over it or written over it, when the download
// ends or once the check has accepted the release: the real install step installs the signed
// release or nothing, never that file.
TEST_F(UpdaterFlow, AFileSwappedForTheDownloadIsNeverInstalled)
{
    const std::string unsigned_script = "#!/bin/sh\necho unsigned\n";
    enum class When { DownloadEnd, CheckAccepted };
    enum class How { RenamedOver, WrittenOver };
    struct Case {
        const char* name;
        When when;
        How how;
        const char* error; // nullptr: the signed release is installed
    };
    const Case cases[] = {
        { "renamed over when the download ends", When::DownloadEnd, How::RenamedOver, nullptr },
        { "written over when the download ends", When::DownloadEnd, How::WrittenOver,
            "release 0.2.0 refused: the release's signature does not match the file" },
        { "renamed over once the check accepted", When::CheckAccepted, How::RenamedOver, nullptr },
        { "written over once the check accepted", When::CheckAccepted, How::WrittenOver, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::filesystem::path program = m_folder / "bin" / "nimbradock";
        std::filesystem::create_directories(program.parent_path());
        std::ofstream(program, std::ios::binary) << "old program";
        auto swap = [&](How how) {
            std::filesystem::path download;
            for (const auto& entry : std::filesystem::directory_iterator(m_folder))
                if (entry.path().filename().string().starts_with("nimbradock-update-"))
                    download = entry.path();
            ASSERT_FALSE(download.empty());
            if (how == How::RenamedOver) {
                std::ofstream(m_folder / "swap", std::ios::binary) << unsigned_script;
                std::filesystem::rename(m_folder / "swap", download);
            } else {
                std::ofstream(download, std::ios::binary | std::ios::trunc) << unsigned_script;
            }
        };
        int swaps = 0;
        auto install = [&](os::io::HeldFile& file, os::io::ReleaseCheck& check) {
            ThenCheck then(check, [&] {
                if (c.when == When::CheckAccepted) {
                    swap(c.how);
                    ++swaps;
                }
            });
            return os::io::install_release(file, then, program);
        };
        ThenEvents events;
        events.at_finish = [&] {
            if (c.when == When::DownloadEnd) {
                swap(c.how);
                ++swaps;
            }
        };
        const Updater u = make(UpdaterSettings { .endpoint = kEndpoint,
                                   .public_key = m_signer.configured_public_key(),
                                   .running_version = "0.1.4",
                                   .platform = kPlatform,
                                   .download_folder = m_folder },
            install);
        auto offered = u.check(std::chrono::milliseconds(20'000), {});
        ASSERT_TRUE(offered && *offered);
        auto installed = u.download_and_install(**offered, events, {});
        EXPECT_EQ(swaps, 1);
        std::ifstream in(program, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (c.error) {
            ASSERT_FALSE(installed);
            EXPECT_EQ(installed.error(), c.error);
            EXPECT_EQ(content.str(), "old program");
        } else {
            ASSERT_TRUE(installed) << installed.error();
            EXPECT_TRUE(content.str() == m_release) << "installed: " << content.str().substr(0, 40);
        }
        std::filesystem::remove_all(program.parent_path());
        EXPECT_TRUE(download_folder_is_empty()) << "the download and what was swapped for it are removed";
    }
}

// An install step that installs without asking the check is not taken for a verified install.
TEST_F(UpdaterFlow, AnInstallStepThatSkipsTheCheckIsAFailure)
{
    const Updater u = make(UpdaterSettings { .endpoint = kEndpoint,
                               .public_key = m_signer.configured_public_key(),
                               .running_version = "0.1.4",
                               .platform = kPlatform,
                               .download_folder = m_folder },
        [](os::io::HeldFile&, os::io::ReleaseCheck&) { return std::expected<void, std::string>(); });
    Events events;
    auto installed = check_and_install(u, events);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "release 0.2.0 could not be installed: the install step did not check the release");
}

TEST(UpdaterSettingsCheck, ABadBuildConfigurationIsRefusedAtOnce)
{
    const TestSigner signer(1, {});
    auto create = [&](std::string endpoint, std::string key, std::string version) {
        return Updater::create(
            UpdaterSettings {
                .endpoint = std::move(endpoint), .public_key = std::move(key), .running_version = std::move(version) },
            nullptr, nullptr);
    };
    EXPECT_EQ(create("http://x/updates/latest.json", signer.configured_public_key(), "1.0.0").error(),
        "the update endpoint is not an https address: http://x/updates/latest.json");
    EXPECT_EQ(create(kEndpoint, "", "1.0.0").error(),
        "the configured public key: the public key is not a key file: a comment line and a key line");
    EXPECT_NE(
        create(kEndpoint, signer.configured_public_key(), "1.0").error().find("running version"), std::string::npos);
}

} // namespace
} // namespace nimbradock::updater
