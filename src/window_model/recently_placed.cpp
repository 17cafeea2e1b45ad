#include "window_model/recently_placed.h"

#include <algorithm>

namespace nimbradock::wm {

void RecentlyPlaced::record(std::vector<os::WindowHandle> windows, os::TimePoint when)
{
    std::lock_guard lock(m_mutex);
    m_windows = std::move(windows);
    m_recorded = when;
}

bool RecentlyPlaced::is_recent(os::WindowHandle window, os::TimePoint now) const
{
    std::lock_guard lock(m_mutex);
    if (std::ranges::find(m_windows, window) == m_windows.end())
        return false;
    return m_recorded > now || now - m_recorded < kRecentFor;
}

} // namespace nimbradock::wm
