#include "updater/updater.h"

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

std::expected<std::filesystem::path, std::string> Updater::download(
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
    file = std::unexpected(std::string()); // closed before it is removed or used
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::unexpected(written.error());
    }
    return path;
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
    if (auto finished = file.finish(); !finished)
        return std::unexpected(finished.error());
    observer.finished();
    return {};
}

std::expected<void, std::string> Updater::verify(
    const AvailableRelease& release, const std::filesystem::path& file) const
{
    auto signature = parse_signature_file(release.file.signature);
    if (!signature)
        return std::unexpected(signature.error());
    if (auto verified = verify_release_file(file, *signature, m_key); !verified)
        return std::unexpected(verified.error());
    // The manifest is not signed; the trusted comment is. Version and platform are taken from
    // there, so a manifest cannot pass an older or another platform's signed release off as this
    // one.
    const auto version = trusted_comment_field(signature->trusted_comment, "version");
    const auto platform = trusted_comment_field(signature->trusted_comment, "platform");
    if (!version || !platform)
        return std::unexpected(std::string("the signature does not name the release's version and platform"));
    if (*version != release.version)
        return std::unexpected("the signature is for version " + *version + ", not " + release.version);
    if (*platform != m_settings.platform)
        return std::unexpected("the signature is for " + *platform + ", not " + m_settings.platform);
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
    auto verified = verify(release, *file);
    std::expected<void, std::string> installed;
    if (verified)
        installed = m_install(*file);
    std::error_code ignored;
    std::filesystem::remove(*file, ignored);
    if (!verified)
        return std::unexpected(refused + verified.error());
    if (!installed)
        return std::unexpected("release " + release.version + " could not be installed: " + installed.error());
    return {};
}

} // namespace nimbradock::updater
