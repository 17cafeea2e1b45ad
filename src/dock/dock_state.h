#pragma once
// The dock's placement state: which edge holds it, how thick the bar is, whether it shows its
// whole area or sits below a fullscreen window, and the screen reservation it holds.
// Single-word values are atomics; the rectangles and records have their own locks, held only to
// copy or update them.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "lib/command_types.h"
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

struct DockState {
    // Held as a byte; 4 and above read as top.
    std::atomic<std::uint8_t> position { static_cast<std::uint8_t>(DockPosition::Top) };
    std::atomic<std::int32_t> bar_height { kDefaultBarHeight };
    std::atomic<std::int32_t> bar_width { kDefaultBarWidth };
    // The window most recently placed, or named as the dock by the covered placement.
    std::atomic<os::WindowHandle> dock_window { os::kNoWindow };
    std::atomic<bool> expanded { false };
    std::atomic<bool> covered { false };
    std::atomic<os::WindowHandle> fullscreen_target { os::kNoWindow };
    GuardedRect base_region;
    GuardedRect notice_rect;
    std::atomic<bool> app_bar_enabled { false };
    Guarded<AppBarRecord> app_bar;
    Guarded<AppBarRequest> pending_app_bar;
    // Held by the one thread that processes reservation requests; only ever tried.
    std::mutex app_bar_worker;
    std::atomic<bool> desktop_icon_job { false };

    // The stored position; values of 4 and more read as top and are written back as top.
    DockPosition current_position()
    {
        std::uint8_t stored = position.load();
        if (stored > static_cast<std::uint8_t>(DockPosition::Right)) {
            position.store(static_cast<std::uint8_t>(DockPosition::Top));
            return DockPosition::Top;
        }
        return static_cast<DockPosition>(stored);
    }
    void store_position(DockPosition edge) { position.store(static_cast<std::uint8_t>(edge)); }
};

} // namespace nimbradock
