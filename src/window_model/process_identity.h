#pragma once
// Which program owns a window: the executable's file name and path for a process id, the cache
// that spares the watcher from opening every process on every poll, and the elevation rule.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "os/processes.h"
#include "window_model/window_info.h"

namespace nimbradock::wm {

inline constexpr const char* kSystemProcessName = "System";
inline constexpr const char* kUnknownProcessName = "Application";

// Looks the identity up from the system, without the cache.
ProcessIdentity lookup_process_identity(os::Processes& processes, ProcessId pid);

// The file name that ends a Windows or POSIX path; nothing when the path has none.
std::optional<std::string> last_path_component(const std::string& path);

class ProcessIdentityCache {
public:
    static constexpr std::size_t kMaxEntries = 512;

    // Returns the cached identity of (window, pid), looking it up on a miss. Failed lookups
    // ("Application") are not stored, so they are tried again next time.
    ProcessIdentity get(os::Processes& processes, WindowHandle window, ProcessId pid);
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<WindowHandle, ProcessId>, ProcessIdentity> m_entries;
};

// The dock's own token as the elevation rule needs it, read once at start.
struct OwnToken {
    bool elevated = false; // TokenElevation; false when it cannot be read
    std::optional<std::uint32_t> integrity_level; // nothing when it cannot be read
};

// The elevation rule: whether the windows of process `pid` lie behind the elevation barrier for a
// dock with the token `own`. Never for pid 0 or the dock's own process. A process that cannot be
// opened counts as elevated. Where both integrity levels can be read they decide, since that is
// what the window manager enforces: a process above the dock's level is behind the barrier, even
// when the dock is elevated (a process at system level), and one at or below it is not, whatever
// its elevation flag says. Otherwise the elevation flags decide: nothing is behind the barrier of
// an elevated dock, and for a dock that is not, a process whose token is elevated or cannot be
// read is.
bool is_behind_elevation_barrier(os::Processes& processes, ProcessId pid, const OwnToken& own);

} // namespace nimbradock::wm
