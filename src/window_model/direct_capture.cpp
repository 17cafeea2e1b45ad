#include "window_model/direct_capture.h"

#include <algorithm>

namespace nimbradock::wm {
namespace {

constexpr int kMinimumWindowSide = 32;
constexpr int kMinimumCropSide = 16;
constexpr int kMinimumContentSide = 8;
// A channel at this level or above is more than the noise of a black picture.
constexpr std::uint8_t kBrightLevel = 7;

std::size_t rgb_bytes(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

// value kept within low..high; nothing when the range is empty.
std::optional<int> keep_within(int value, int low, int high)
{
    if (low > high)
        return std::nullopt;
    return std::clamp(value, low, high);
}

} // namespace

std::optional<os::Rect> visible_crop(const os::Rect& window, const std::optional<os::Rect>& frame)
{
    const int width = window.width();
    const int height = window.height();
    if (!frame || frame->width() <= 0 || frame->height() <= 0)
        return os::Rect { 0, 0, width, height };
    const int x = std::clamp(frame->left - window.left, 0, width - 1);
    const int y = std::clamp(frame->top - window.top, 0, height - 1);
    const auto crop_width = keep_within(frame->width(), kMinimumCropSide, width - x);
    const auto crop_height = keep_within(frame->height(), kMinimumCropSide, height - y);
    if (!crop_width || !crop_height)
        return std::nullopt;
    return os::Rect { x, y, x + *crop_width, y + *crop_height };
}

std::optional<imaging::RgbImage> direct_capture(
    const WindowModelRoles& desktop, os::WindowHandle window, imaging::ThumbnailBox box, CopyFallback fallback)
{
    const auto rect = desktop.queries.window_rect(window);
    if (!rect || rect->width() < kMinimumWindowSide || rect->height() < kMinimumWindowSide)
        return std::nullopt;
    const auto crop = visible_crop(*rect, desktop.composition.extended_frame_bounds(window));
    if (!crop)
        return std::nullopt;
    const auto size = imaging::thumbnail_size({ crop->width(), crop->height() }, box);
    if (!size)
        return std::nullopt;

    auto capture
        = desktop.pixels.begin_window_capture(window, { rect->width(), rect->height() }, { size->width, size->height });
    if (!capture)
        return std::nullopt;
    if (!capture->print_window() && (fallback == CopyFallback::NotAllowed || !capture->copy_window_dc()))
        return std::nullopt;
    if (!capture->stretch(*crop))
        return std::nullopt;
    const auto pixels = capture->read_pixels();
    if (!pixels || pixels->lines < 1)
        return std::nullopt;

    auto picture = imaging::rgb_from_bgra({ pixels->width, pixels->lines, pixels->bgra });
    if (!picture)
        return std::nullopt;
    // A short read keeps the full height; the missing rows make the picture too short to encode.
    picture->height = size->height;
    return std::move(*picture);
}

std::optional<std::string> encode_thumbnail(const imaging::RgbImage& picture)
{
    auto url = imaging::thumbnail_data_url(picture);
    if (!url)
        return std::nullopt;
    return std::move(*url);
}

bool has_visible_content(const imaging::RgbImage& picture)
{
    const int width = picture.width;
    const int height = picture.height;
    if (width < kMinimumContentSide || height < kMinimumContentSide || picture.rgb.size() < rgb_bytes(width, height))
        return false;
    const int first_column = std::max(1, width / 10);
    const int column_end = std::min(width, std::max(width - first_column, first_column + 1));
    const int first_row = std::max(2, 22 * height / 100);
    const int row_end = std::min(height, std::max(first_row + 1, 88 * height / 100));
    std::size_t samples = 0;
    std::size_t bright = 0;
    for (int y = first_row; y < row_end; y += 2) {
        for (int x = first_column; x < column_end; x += 2) {
            const std::size_t at = rgb_bytes(width, y) + static_cast<std::size_t>(x) * 3;
            ++samples;
            if (std::any_of(&picture.rgb[at], &picture.rgb[at] + 3, [](std::uint8_t v) { return v >= kBrightLevel; }))
                ++bright;
        }
    }
    return samples > 0 && bright * 100 >= samples;
}

} // namespace nimbradock::wm
