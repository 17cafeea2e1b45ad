#pragma once
// The dock's state: where it is placed (which edge holds it, how thick the bar is, which window
// is the dock, whether it shows its whole area or sits below a fullscreen window) and the screen
// reservation it holds.
//
// The placement is one value behind one lock: read as a snapshot, changed in one update, so a
// command never sees half of another's change. The reservation's records have their own locks,
// held only to copy or update them.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "channel/command_types.h"
#include "os/monitors.h"
#include "os/types.h"

namespace nimbradock {

inline constexpr std::int32_t kDefaultBarHeight = 165;
inline constexpr std::int32_t kDefaultBarWidth = 200;
inline constexpr std::int32_t kMinBarHeight = 102;
inline constexpr std::int32_t kMaxBarHeight = 320;
inline constexpr std::int32_t kMinBarWidth = 160;
inline constexpr std::int32_t kMaxBarWidth = 420;

// A value behind its own lock.
template<typename T> class Guarded {
public:
    std::optional<T> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(std::optional<T> value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    // The value, leaving nothing behind.
    std::optional<T> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::nullopt);
    }
    bool has_value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value.has_value();
    }

private:
    mutable std::mutex m_mutex;
    std::optional<T> m_value;
};

using GuardedRect = Guarded<os::Rect>;

// Where the dock is and how it shows.
struct DockPlacement {
    DockPosition position = DockPosition::Top;
    std::int32_t bar_height = kDefaultBarHeight; // logical pixels, top and bottom docks
    std::int32_t bar_width = kDefaultBarWidth; // logical pixels, left and right docks
    // The dock window: the window most recently placed, or named as the dock by the covered
    // placement; the shell (or `invoke --dock-window`) names it first.
    os::WindowHandle window = os::kNoWindow;
    bool expanded = false; // the whole area shows
    bool covered = false; // below the fullscreen target instead of topmost
    os::WindowHandle fullscreen_target = os::kNoWindow;

    // The bar thickness for `edge` (logical pixels).
    std::int32_t thickness(DockPosition edge) const
    {
        return edge == DockPosition::Top || edge == DockPosition::Bottom ? bar_height : bar_width;
    }
};

// The strip the dock holds as a shell app bar.
struct AppBarRecord {
    os::WindowHandle window = os::kNoWindow;
    os::MonitorHandle monitor = os::kNoMonitor;
    os::Rect rect; // as the shell reserved it
    std::int32_t thickness = 0; // physical pixels
    DockPosition edge = DockPosition::Top;
};

// What the latest caller asked the app-bar worker to reserve.
struct AppBarRequest {
    os::WindowHandle window = os::kNoWindow;
    DockPosition edge = DockPosition::Top;
    std::int32_t thickness = 0; // physical pixels
};

class DockState {
public:
    DockPlacement placement() const
    {
        std::lock_guard lock(m_mutex);
        return m_placement;
    }

    // Applies `change` (a callable taking DockPlacement&) as one update and answers the placement
    // it left. A position outside the four edges reads as top and is stored as top.
    template<typename Change> DockPlacement update(Change&& change)
    {
        std::lock_guard lock(m_mutex);
        std::forward<Change>(change)(m_placement);
        if (static_cast<unsigned>(m_placement.position) > static_cast<unsigned>(DockPosition::Right))
            m_placement.position = DockPosition::Top;
        return m_placement;
    }

    GuardedRect base_region;
    GuardedRect notice_rect;
    std::atomic<bool> app_bar_enabled { false };
    Guarded<AppBarRecord> app_bar;
    Guarded<AppBarRequest> pending_app_bar;
    // Held by the one thread that processes reservation requests; only ever tried.
    std::mutex app_bar_worker;
    // Held while the reservation list file is read, changed and written back.
    std::mutex app_bar_list;
    std::atomic<bool> desktop_icon_job { false };

private:
    mutable std::mutex m_mutex;
    DockPlacement m_placement;
};

} // namespace nimbradock
