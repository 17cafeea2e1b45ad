#include "updater/updater.h"

#include <optional>
#include <span>

#include "os/io/secure_random.h"
#include "updater/release_download.h"
#include "updater/release_signature.h"

namespace nimbradock::updater {
namespace {

using Kind = os::io::HttpsFailure::Kind;

// A manifest is a few hundred bytes; anything this large is not one.
constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

bool is_newer(const SemanticVersion& candidate, const SemanticVersion& running)
{
    return compare_precedence(candidate, running) == std::strong_ordering::greater;
}

std::string transfer_error(std::string_view what, const os::io::HttpsFailure& failure, std::string_view refusal)
{
    switch (failure.kind) {
    case Kind::Refused:
        return std::string(what) + " failed: " + std::string(refusal);
    case Kind::Cancelled:
        return std::string(what) + " was cancelled";
    case Kind::TimedOut:
        return std::string(what) + " timed out: " + failure.text;
    case Kind::Failed:
        break;
    }
    return std::string(what) + " failed: " + failure.text;
}

// The checks of a release over the bytes the install step reads: the signature, then what its
// trusted comment names. Remembers its verdict, so a refusal is told apart from a failed install.
class InstallCheck final : public os::io::ReleaseCheck {
public:
    InstallCheck(const FileSignature& signature, const PublicKey& key, std::string version, std::string platform)
        : m_verifier(signature, key)
        , m_comment(signature.trusted_comment)
        , m_version(std::move(version))
        , m_platform(std::move(platform))
    {
    }

    void update(std::span<const std::uint8_t> bytes) override { m_verifier.update(bytes); }

    std::expected<void, std::string> finish() override
    {
        if (!m_verdict)
            m_verdict = judge();
        return *m_verdict;
    }

    // Nothing until finish() has been called.
    const std::optional<std::expected<void, std::string>>& verdict() const { return m_verdict; }

private:
    std::expected<void, std::string> judge()
    {
        if (auto verified = m_verifier.finish(); !verified)
            return verified;
        // The manifest is not signed; the trusted comment is. Version and platform are taken from
        // there, so a manifest cannot pass an older or another platform's signed release off as
        // this one.
        const auto version = trusted_comment_field(m_comment, "version");
        const auto platform = trusted_comment_field(m_comment, "platform");
        if (!version || !platform)
            return std::unexpected(std::string("the signature does not name the release's version and platform"));
        if (*version != m_version)
            return std::unexpected("the signature is for version " + *version + ", not " + m_version);
        if (*platform != m_platform)
            return std::unexpected("the signature is for " + *platform + ", not " + m_platform);
        return {};
    }

    ReleaseVerifier m_verifier;
    std::string m_comment;
    std::string m_version;
    std::string m_platform;
    std::optional<std::expected<void, std::string>> m_verdict;
};

} // namespace

Updater::Updater(UpdaterSettings settings, PublicKey key, SemanticVersion running, HttpsGet get, InstallRelease install)
    : m_settings(std::move(settings))
    , m_key(key)
    , m_running(std::move(running))
    , m_get(std::move(get))
    , m_install(std::move(install))
{
}

std::expected<Updater, std::string> Updater::create(UpdaterSettings settings, HttpsGet get, InstallRelease install)
{
    if (!is_https_address(settings.endpoint))
        return std::unexpected("the update endpoint is not an https address: " + settings.endpoint);
    auto key = parse_configured_public_key(settings.public_key);
    if (!key)
        return std::unexpected(key.error());
    auto running = parse_semantic_version(settings.running_version);
    if (!running)
        return std::unexpected("the running version " + running.error());
    return Updater(std::move(settings), *key, std::move(*running), std::move(get), std::move(install));
}

std::expected<std::optional<AvailableRelease>, std::string> Updater::check(
    std::chrono::milliseconds timeout, std::stop_token stop) const
{
    TextReceiver receiver(kMaxManifestBytes);
    os::io::HttpsRequest request {
        .url = m_settings.endpoint, .total_timeout = timeout, .stall_timeout = timeout, .ca_file = m_settings.ca_file
    };
    if (auto fetched = m_get(request, receiver, std::move(stop)); !fetched) {
        if (fetched.error().kind == Kind::TimedOut)
            return std::unexpected("the update check timed out after " + std::to_string(timeout.count()) + " ms");
        return std::unexpected(transfer_error("the update check", fetched.error(), receiver.refusal()));
    }
    auto manifest = parse_release_manifest(receiver.text());
    if (!manifest)
        return std::unexpected(manifest.error());
    if (!is_newer(manifest->version, m_running))
        return std::nullopt;
    auto file = manifest->platforms.find(m_settings.platform);
    if (file == manifest->platforms.end())
        return std::nullopt;
    return AvailableRelease { .version = manifest->version_text,
        .notes = manifest->notes,
        .pub_date = manifest->pub_date,
        .file = file->second };
}

std::expected<os::io::HeldFile, std::string> Updater::download(
    const AvailableRelease& release, DownloadObserver& observer, std::stop_token stop) const
{
    auto name = os::io::secure_random_hex(8);
    if (!name)
        return std::unexpected(name.error());
    const std::filesystem::path path
        = m_settings.download_folder / ("nimbradock-update-" + *name + m_settings.download_suffix);
    auto file = os::io::NewFile::create(path);
    if (!file)
        return std::unexpected(file.error());
    auto written = receive(release, *file, observer, std::move(stop));
    std::expected<os::io::HeldFile, std::string> held
        = written ? file->finish_for_reading() : std::unexpected(written.error());
    if (!held) {
        file = std::unexpected(std::string()); // closed before it is removed
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::unexpected(held.error());
    }
    observer.finished();
    return held;
}

std::expected<void, std::string> Updater::receive(
    const AvailableRelease& release, os::io::NewFile& file, DownloadObserver& observer, std::stop_token stop) const
{
    ReleaseReceiver receiver(file, release.file.size, observer);
    os::io::HttpsRequest request { .url = release.file.url,
        .total_timeout = std::chrono::milliseconds(0),
        .stall_timeout = m_settings.stall_timeout,
        .ca_file = m_settings.ca_file };
    auto fetched = m_get(request, receiver, std::move(stop));
    receiver.flush();
    if (!fetched)
        return std::unexpected(transfer_error("the download", fetched.error(), receiver.refusal()));
    if (receiver.received() < release.file.size)
        return std::unexpected("the download was cut short: " + std::to_string(receiver.received()) + " of "
            + std::to_string(release.file.size) + " bytes");
    return {};
}

std::expected<void, std::string> Updater::download_and_install(
    const AvailableRelease& release, DownloadObserver& observer, std::stop_token stop) const
{
    const std::string refused = "release " + release.version + " refused: ";
    auto version = parse_semantic_version(release.version);
    if (!version)
        return std::unexpected(refused + "its version " + version.error());
    if (!is_newer(*version, m_running))
        return std::unexpected(refused + "it is not newer than the running version " + m_settings.running_version);
    // A signature that cannot be ours is refused before anything is downloaded.
    auto signature = parse_signature_file(release.file.signature);
    if (!signature)
        return std::unexpected(refused + signature.error());
    if (signature->key_id != m_key.key_id)
        return std::unexpected(refused + "it is signed by another key (key id " + key_id_text(signature->key_id)
            + ", expected " + key_id_text(m_key.key_id) + ")");

    auto file = download(release, observer, std::move(stop));
    if (!file)
        return std::unexpected(refused + file.error());
    InstallCheck check(*signature, m_key, release.version, m_settings.platform);
    auto installed = m_install(*file, check);
    file->discard();
    if (check.verdict() && !*check.verdict())
        return std::unexpected(refused + check.verdict()->error());
    if (!installed)
        return std::unexpected("release " + release.version + " could not be installed: " + installed.error());
    if (!check.verdict())
        return std::unexpected(
            "release " + release.version + " could not be installed: the install step did not check the release");
    return {};
}

} // namespace nimbradock::updater
