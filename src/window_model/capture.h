#pragma once
// Pictures of windows for the view: thumbnails (JPEG data URLs) and icons (PNG data URLs).
// Windows on screen are printed directly; a minimised window is briefly restored, fully
// transparent and at the bottom of the Z order, printed and minimised again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imaging/thumbnail.h"
#include "window_model/discovery.h"
#include "window_model/recently_placed.h"
#include "window_model/window_icons.h"
#include "window_model/window_model_roles.h"

namespace nimbradock::wm {

// The dock's bar thicknesses (logical pixels), which size the thumbnail box.
struct BarThickness {
    std::int32_t height = 0;
    std::int32_t width = 0;
};
// Reads the current thicknesses; the dock placement owns them.
using BarSizes = std::function<BarThickness()>;

// Thumbnails by window, in the order the windows were first asked for.
using Thumbnails = std::vector<std::pair<WindowHandle, std::string>>;

class Capture final : public WindowPictures {
public:
    Capture(const WindowModelRoles& desktop, Discovery& discovery, RecentlyPlaced& recently_placed, BarSizes bar_sizes);

    // The largest thumbnail for the current bar sizes: 280 x 180 at the defaults.
    imaging::ThumbnailBox thumbnail_box() const;
    std::optional<std::string> capture_thumbnail(WindowHandle window, imaging::ThumbnailBox box);
    // Thumbnails of the windows that exist and are not behind the elevation barrier.
    Thumbnails capture_thumbnails(const std::vector<WindowHandle>& windows);

    std::optional<std::string> window_icon(WindowHandle window, const std::optional<std::string>& exe_path) override;
    std::optional<std::string> window_thumbnail(WindowHandle window) override;

    // The minimised window being restored for its picture right now; 0 when none. Tiling
    // leaves this window's transparency alone.
    WindowHandle window_under_invisible_capture() const { return m_under_invisible_capture.load(); }

    WindowIcons& icons() { return m_icons; }

private:
    std::optional<std::string> invisible_capture(WindowHandle window, imaging::ThumbnailBox box);

    Discovery& m_discovery;
    WindowModelRoles m_desktop;
    RecentlyPlaced& m_recently_placed;
    BarSizes m_bar_sizes;
    WindowIcons m_icons;
    // One minimised window at a time is restored for its picture, across every thread.
    std::mutex m_invisible_capture_lock;
    std::atomic<WindowHandle> m_under_invisible_capture { os::kNoWindow };

    friend class InvisibleCapture;
};

} // namespace nimbradock::wm
