#include "window_model/capture.h"

#include <algorithm>

#include "window_model/direct_capture.h"
#include "window_model/window_operations.h"

namespace nimbradock::wm {
namespace {

// The bar sizes the box is derived from, as set_dock_sizes keeps them.
constexpr std::int32_t kMinBarHeight = 102;
constexpr std::int32_t kMaxBarHeight = 320;
constexpr std::int32_t kMinBarWidth = 160;
constexpr std::int32_t kMaxBarWidth = 420;

} // namespace

Capture::Capture(
    const WindowModelRoles& desktop, Discovery& discovery, RecentlyPlaced& recently_placed, BarSizes bar_sizes)
    : m_discovery(discovery)
    , m_desktop(desktop)
    , m_recently_placed(recently_placed)
    , m_bar_sizes(std::move(bar_sizes))
    , m_icons(desktop)
{
}

imaging::ThumbnailBox Capture::thumbnail_box() const
{
    const BarThickness bar = m_bar_sizes();
    return imaging::thumbnail_box(
        std::clamp(bar.height, kMinBarHeight, kMaxBarHeight), std::clamp(bar.width, kMinBarWidth, kMaxBarWidth));
}

std::optional<std::string> Capture::capture_thumbnail(WindowHandle window, imaging::ThumbnailBox box)
{
    if (!m_desktop.queries.is_window(window))
        return std::nullopt;
    if (!m_desktop.queries.is_iconic(window)) {
        const auto picture = direct_capture(m_desktop, window, box, CopyFallback::Allowed);
        return picture ? encode_thumbnail(*picture) : std::nullopt;
    }
    std::lock_guard lock(m_invisible_capture_lock);
    return invisible_capture(window, box);
}

Thumbnails Capture::capture_thumbnails(const std::vector<WindowHandle>& windows)
{
    Thumbnails thumbnails;
    for (const WindowHandle window : windows) {
        if (window <= 0 || !m_desktop.queries.is_window(window) || window_behind_elevation_barrier(m_discovery, window))
            continue;
        auto url = capture_thumbnail(window, thumbnail_box());
        if (!url)
            continue;
        auto earlier = std::ranges::find(thumbnails, window, &Thumbnails::value_type::first);
        if (earlier != thumbnails.end())
            earlier->second = std::move(*url);
        else
            thumbnails.emplace_back(window, std::move(*url));
    }
    return thumbnails;
}

std::optional<std::string> Capture::window_icon(WindowHandle window, const std::optional<std::string>& exe_path)
{
    return m_icons.window_icon(window, exe_path);
}

std::optional<std::string> Capture::window_thumbnail(WindowHandle window)
{
    return capture_thumbnail(window, thumbnail_box());
}

} // namespace nimbradock::wm
