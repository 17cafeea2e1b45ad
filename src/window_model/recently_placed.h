#pragma once
// The windows the tiling engine placed last, with the instant it placed them. Capture reads it
// so that it does not minimise again a window that was just put on screen.

#include <chrono>
#include <mutex>
#include <vector>

#include "os/clock.h"
#include "os/types.h"

namespace nimbradock::wm {

class RecentlyPlaced {
public:
    // How long placed windows count as recently placed.
    static constexpr std::chrono::seconds kRecentFor { 5 };

    // Replaces the whole list.
    void record(std::vector<os::WindowHandle> windows, os::TimePoint when);

    // Whether the window is on the list and the list was recorded less than kRecentFor before
    // `now` (an instant after `now` counts as recent too).
    bool is_recent(os::WindowHandle window, os::TimePoint now) const;

private:
    mutable std::mutex m_mutex;
    std::vector<os::WindowHandle> m_windows;
    os::TimePoint m_recorded {};
};

} // namespace nimbradock::wm
