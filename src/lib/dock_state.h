#pragma once
// The dock's placement state: which edge holds it, how thick the bar is, and whether it shows
// its whole area or sits below a fullscreen window. Single-word values are atomics; the
// rectangles and records have their own locks, held only to copy or update them.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "lib/command_types.h"
#include "os/types.h"

namespace nimbradock {

inline constexpr std::int32_t kDefaultBarHeight = 165;
inline constexpr std::int32_t kDefaultBarWidth = 200;
inline constexpr std::int32_t kMinBarHeight = 102;
inline constexpr std::int32_t kMaxBarHeight = 320;
inline constexpr std::int32_t kMinBarWidth = 160;
inline constexpr std::int32_t kMaxBarWidth = 420;

// A rectangle behind its own lock.
class GuardedRect {
public:
    std::optional<os::Rect> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_rect;
    }
    void set(std::optional<os::Rect> rect)
    {
        std::lock_guard lock(m_mutex);
        m_rect = rect;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<os::Rect> m_rect;
};

struct DockState {
    // Held as a byte; 4 and above read as top.
    std::atomic<std::uint8_t> position{static_cast<std::uint8_t>(DockPosition::Top)};
    std::atomic<std::int32_t> bar_height{kDefaultBarHeight};
    std::atomic<std::int32_t> bar_width{kDefaultBarWidth};
    std::atomic<os::WindowHandle> dock_window{os::kNoWindow};
    std::atomic<bool> expanded{false};
    std::atomic<bool> covered{false};
    std::atomic<os::WindowHandle> fullscreen_target{os::kNoWindow};
    GuardedRect base_region;
    GuardedRect notice_rect;
    std::atomic<bool> app_bar_enabled{false};
    std::atomic<bool> desktop_icon_job{false};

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
};

}  // namespace nimbradock
