#pragma once
// The shell's updater facility behind "shell:updater_check" {timeoutMs} and
// "shell:updater_install" {}: the check and the download run on threads of their own and answer
// later; the download's progress goes to the page as "updater-progress" events:
//   {"event": "Started", "contentLength": N}   ("contentLength" left out when the size is unknown)
//   {"event": "Progress", "chunkLength": N}
//   {"event": "Finished"}
// The install takes the release the last successful check offered. After it the page restarts
// the program through "shell:relaunch".

#include <chrono>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "channel/background_threads.h"
#include "channel/dispatcher.h"
#include "channel/event_emitter.h"
#include "updater/updater.h"

namespace nimbradock::shell {

inline constexpr std::string_view kUpdaterProgressEvent = "updater-progress";

class ShellUpdater {
public:
    // `updater` is the facility, or why there is none (a build whose settings do not read).
    ShellUpdater(EventEmitter& emitter, std::expected<updater::Updater, std::string> updater);
    // Stops what runs (a download is cancelled) and waits for it.
    ~ShellUpdater();
    ShellUpdater(const ShellUpdater&) = delete;
    ShellUpdater& operator=(const ShellUpdater&) = delete;

    // Replies {"version": V} for a newer release, null for none, or the error.
    void check(std::chrono::milliseconds timeout, const Dispatcher::Reply& reply);
    // Replies null once the release is installed, or the error. One at a time.
    void install(const Dispatcher::Reply& reply);

private:
    EventEmitter& m_emitter;
    std::expected<updater::Updater, std::string> m_updater;
    std::mutex m_mutex; // guards the two below
    std::optional<updater::AvailableRelease> m_offered;
    bool m_installing = false;
    BackgroundThreads m_threads; // last: its threads are joined before the rest goes
};

// The facility of this build: the release endpoint and key of the build settings, the running
// version, downloads to the temporary folder, and the platform's installation of a release over
// the running program.
std::expected<updater::Updater, std::string> make_build_updater();

} // namespace nimbradock::shell
