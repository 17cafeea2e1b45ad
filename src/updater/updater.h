#pragma once
// The self-update: asks the release endpoint for the newest release, offers it when it is newer
// than the running program, downloads it to a file of its own with progress, and installs it only
// when its signature verifies against the key fixed at build time, over the very bytes installed. A release that fails
// any check is refused with an error that says why, and nothing is installed.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "os/io/https_get.h"
#include "os/io/release_files.h"
#include "updater/minisign_format.h"
#include "updater/release_manifest.h"
#include "updater/semantic_version.h"

namespace nimbradock::updater {

struct UpdaterSettings {
    std::string endpoint {}; // the manifest's https address
    std::string public_key {}; // the configured key text (see parse_configured_public_key)
    std::string running_version {};
    std::string platform {}; // the manifest's name for this build, e.g. "windows-x86_64"
    std::filesystem::path download_folder {}; // where releases are downloaded
    std::string download_suffix {}; // the downloaded file's name ending (".exe" for installers)
    std::string ca_file {}; // see os::io::HttpsRequest; empty: the system's trusted roots
    std::chrono::milliseconds stall_timeout { 30'000 }; // the longest pause a download may take
};

struct AvailableRelease {
    std::string version {};
    std::string notes {};
    std::string pub_date {};
    ReleaseFile file {};
};

// What a download reports, in this order: its start with the total size, chunks as they arrive,
// its end. Called on the downloading thread.
class DownloadObserver {
public:
    virtual ~DownloadObserver() = default;
    virtual void started(std::optional<std::uint64_t> total_bytes) = 0;
    virtual void received(std::uint64_t bytes) = 0;
    virtual void finished() = 0;
};

using HttpsGet = std::function<std::expected<void, os::io::HttpsFailure>(
    const os::io::HttpsRequest&, os::io::HttpsReceiver&, std::stop_token)>;
// Installs a downloaded release: reads it through the held file only, feeds every byte it installs
// to the check, and installs those bytes only when the check's finish() accepts them (see
// os::io::install_release).
using InstallRelease
    = std::function<std::expected<void, std::string>(os::io::HeldFile& release, os::io::ReleaseCheck& check)>;

class Updater {
public:
    // Fails when the configured key or the running version cannot be read.
    static std::expected<Updater, std::string> create(UpdaterSettings settings, HttpsGet get, InstallRelease install);

    // The release the endpoint offers when it is newer than the running program and has a file
    // for this platform; nothing otherwise. Fails when the endpoint cannot be read in `timeout`
    // or its manifest is not one.
    std::expected<std::optional<AvailableRelease>, std::string> check(
        std::chrono::milliseconds timeout, std::stop_token stop) const;

    // Downloads `release`, verifies it and installs it.
    std::expected<void, std::string> download_and_install(
        const AvailableRelease& release, DownloadObserver& observer, std::stop_token stop) const;

    const UpdaterSettings& settings() const { return m_settings; }

private:
    Updater(UpdaterSettings settings, PublicKey key, SemanticVersion running, HttpsGet get, InstallRelease install);

    std::expected<os::io::HeldFile, std::string> download(
        const AvailableRelease& release, DownloadObserver& observer, std::stop_token stop) const;
    std::expected<void, std::string> receive(
        const AvailableRelease& release, os::io::NewFile& file, DownloadObserver& observer, std::stop_token stop) const;

    UpdaterSettings m_settings;
    PublicKey m_key;
    SemanticVersion m_running;
    HttpsGet m_get;
    InstallRelease m_install;
};

} // namespace nimbradock::updater
