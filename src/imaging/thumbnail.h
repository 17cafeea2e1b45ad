#pragma once
// Thumbnail sizes and encoding.
//
// The thumbnail box is the largest size a thumbnail may have: 280 x 180 at the default bar
// sizes, growing with a taller bar or a wider side bar. A window picture is scaled to fit the
// box keeping its aspect ratio, and only ever reduced.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "imaging/image.h"

namespace nimbradock::imaging {

inline constexpr int kDefaultBarHeight = 165;
inline constexpr int kDefaultBarWidth = 200;
inline constexpr std::uint32_t kBaseBoxWidth = 280;
inline constexpr std::uint32_t kBaseBoxHeight = 180;

struct ThumbnailBox {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const ThumbnailBox&, const ThumbnailBox&) = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// s = max(bar_height / 165, bar_width / 200, 1); the box is (s x 280, s x 180), each rounded
// half away from zero. Computed exactly in integers: in floating point a bar width of 205
// gives 184.4999... instead of 184.5 and the height would round down.
ThumbnailBox thumbnail_box(int bar_height, int bar_width);

// The size of a picture of `source` size fitted into `box`: k = min(box width / source
// width, box height / source height, 1), each side source x k rounded half away from zero
// and at least 1. Nothing for an empty source.
std::optional<PixelSize> thumbnail_size(PixelSize source, ThumbnailBox box);

// The picture as a JPEG of thumbnail quality, as a "data:image/jpeg;base64," URL.
std::expected<std::string, ImagingError> thumbnail_data_url(const RgbImage& picture);

} // namespace nimbradock::imaging
