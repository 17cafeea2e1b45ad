#include "shell/shell_updater.h"

#include "app/version.h"
#include "os/io/release_files.h"
#include "updater/build_settings.h"

namespace nimbradock::shell {
namespace {

// The page's progress events, straight from the download.
class ProgressEvents final : public updater::DownloadObserver {
public:
    explicit ProgressEvents(EventEmitter& emitter)
        : m_emitter(emitter)
    {
    }
    void started(std::optional<std::uint64_t> total) override
    {
        nlohmann::ordered_json payload = { { "event", "Started" } };
        if (total)
            payload["contentLength"] = *total;
        m_emitter.emit(kUpdaterProgressEvent, payload);
    }
    void received(std::uint64_t bytes) override
    {
        m_emitter.emit(kUpdaterProgressEvent, { { "event", "Progress" }, { "chunkLength", bytes } });
    }
    void finished() override { m_emitter.emit(kUpdaterProgressEvent, { { "event", "Finished" } }); }

private:
    EventEmitter& m_emitter;
};

} // namespace

ShellUpdater::ShellUpdater(EventEmitter& emitter, std::expected<updater::Updater, std::string> updater)
    : m_emitter(emitter)
    , m_updater(std::move(updater))
{
}

ShellUpdater::~ShellUpdater() = default;

void ShellUpdater::check(std::chrono::milliseconds timeout, const Dispatcher::Reply& reply)
{
    if (!m_updater) {
        reply(std::unexpected(m_updater.error()));
        return;
    }
    auto body = [this, timeout, reply](std::stop_token stop) {
        auto offered = m_updater->check(timeout, std::move(stop));
        if (!offered) {
            reply(std::unexpected(offered.error()));
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_offered = *offered;
        }
        reply(*offered ? Json { { "version", (*offered)->version } } : Json(nullptr));
    };
    if (!m_threads.spawn(body))
        reply(std::unexpected(std::string("cannot start the update check: no thread")));
}

void ShellUpdater::install(const Dispatcher::Reply& reply)
{
    if (!m_updater) {
        reply(std::unexpected(m_updater.error()));
        return;
    }
    std::optional<updater::AvailableRelease> release;
    {
        std::lock_guard lock(m_mutex);
        if (m_installing) {
            reply(std::unexpected(std::string("an update is being installed already")));
            return;
        }
        release = m_offered;
        if (release)
            m_installing = true;
    }
    if (!release) {
        reply(std::unexpected(std::string("there is no update to install: no check has found one")));
        return;
    }
    auto body = [this, release = std::move(*release), reply](std::stop_token stop) {
        ProgressEvents events(m_emitter);
        auto installed = m_updater->download_and_install(release, events, std::move(stop));
        {
            std::lock_guard lock(m_mutex);
            m_installing = false;
            if (installed)
                m_offered.reset(); // installed: the next check decides again
        }
        reply(installed ? CommandResult(Json(nullptr)) : CommandResult(std::unexpected(installed.error())));
    };
    if (!m_threads.spawn(body)) {
        std::lock_guard lock(m_mutex);
        m_installing = false;
        reply(std::unexpected(std::string("cannot start the update: no thread")));
    }
}

std::expected<updater::Updater, std::string> make_build_updater()
{
    auto program = os::io::running_program();
    if (!program)
        return std::unexpected(program.error());
    std::error_code error;
    std::filesystem::path downloads = std::filesystem::temp_directory_path(error);
    if (error)
        return std::unexpected("no folder for downloads: " + error.message());
    updater::UpdaterSettings settings { .endpoint = updater::kReleaseEndpoint,
        .public_key = updater::kReleasePublicKey,
        .running_version = kVersion,
        .platform = updater::kReleasePlatform,
        .download_folder = std::move(downloads),
        .download_suffix = std::string(os::io::kReleaseFileSuffix) };
    auto install = [program = *program](os::io::HeldFile& release, os::io::ReleaseCheck& check) {
        return os::io::install_release(release, check, program);
    };
    return updater::Updater::create(std::move(settings), os::io::https_get, std::move(install));
}

} // namespace nimbradock::shell
