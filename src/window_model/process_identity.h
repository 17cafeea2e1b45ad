#pragma once
// Which program owns a window: the executable's file name and path for a process id, the cache
// that spares the watcher from opening every process on every poll, and the elevation rule.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "os/desktop.h"
#include "window_model/window_info.h"

namespace nimbradock::wm {

inline constexpr const char* kSystemProcessName = "System";
inline constexpr const char* kUnknownProcessName = "Application";

// Looks the identity up from the system, without the cache.
ProcessIdentity lookup_process_identity(os::Desktop& desktop, ProcessId pid);

// The file name that ends a Windows or POSIX path; nothing when the path has none.
std::optional<std::string> last_path_component(const std::string& path);

class ProcessIdentityCache {
public:
    static constexpr std::size_t kMaxEntries = 512;

    // Returns the cached identity of (window, pid), looking it up on a miss. Failed lookups
    // ("Application") are not stored, so they are tried again next time.
    ProcessIdentity get(os::Desktop& desktop, WindowHandle window, ProcessId pid);
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<WindowHandle, ProcessId>, ProcessIdentity> m_entries;
};

// TokenElevation of a process: not elevated for pid 0 and the dock's own process; elevated when
// the process or its token cannot be read.
bool is_process_elevated(os::Desktop& desktop, ProcessId pid);

} // namespace nimbradock::wm
