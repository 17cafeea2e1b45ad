#include "window_model/process_identity.h"

#include "text/unicode.h"

namespace nimbradock::wm {

std::optional<std::string> last_path_component(const std::string& path)
{
    auto end = path.find_last_not_of("\\/");
    if (end == std::string::npos)
        return std::nullopt;
    auto start = path.find_last_of("\\/", end);
    std::string name = path.substr(
        start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
    // A bare drive ("C:") or a parent reference names no file.
    if (name.empty() || name == ".." || name == "." || name.back() == ':')
        return std::nullopt;
    return name;
}

ProcessIdentity lookup_process_identity(os::Processes& processes, ProcessId pid)
{
    if (pid == 0)
        return { kSystemProcessName, std::nullopt };
    auto process = processes.open_process(pid);
    if (!process)
        return { kUnknownProcessName, std::nullopt };
    if (auto image = process->full_image_name()) {
        std::string path = text::utf16_to_utf8_lossy(*image);
        return { last_path_component(path).value_or(kUnknownProcessName), path };
    }
    if (auto base = process->module_base_name())
        return { text::utf16_to_utf8_lossy(*base), std::nullopt };
    return { kUnknownProcessName, std::nullopt };
}

ProcessIdentity ProcessIdentityCache::get(os::Processes& processes, WindowHandle window, ProcessId pid)
{
    const auto key = std::make_pair(window, pid);
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_entries.find(key); found != m_entries.end())
            return found->second;
    }
    // The process is opened outside the lock: another thread may look the same pair up
    // meanwhile, and both store the same answer.
    ProcessIdentity identity = lookup_process_identity(processes, pid);
    if (identity.process_name != kUnknownProcessName) {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() > kMaxEntries)
            m_entries.clear();
        m_entries[key] = identity;
    }
    return identity;
}

std::size_t ProcessIdentityCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

bool is_behind_elevation_barrier(os::Processes& processes, ProcessId pid, const OwnToken& own)
{
    if (pid == 0 || pid == processes.current_process_id())
        return false;
    auto process = processes.open_process(pid);
    if (!process)
        return !own.elevated;
    if (own.integrity_level) {
        if (auto level = process->token_integrity_level())
            return *level > *own.integrity_level;
    }
    if (own.elevated)
        return false;
    auto elevation = process->token_elevation();
    return !elevation || *elevation != 0;
}

} // namespace nimbradock::wm
