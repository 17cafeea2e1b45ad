#pragma once
// Icon pictures: from the pixels of an icon's bitmaps to the 32 x 32 PNG data URL that the
// view shows. The capture code reads the bitmaps (GetIconInfo, GetDIBits as 32-bit top-down,
// or DrawIconEx for monochrome icons); the rules that turn those pixels into a picture live
// here, free of any system call.

#include <expected>
#include <optional>
#include <string>

#include "imaging/image.h"

namespace nimbradock::imaging {

inline constexpr int kIconSize = 32;

// The colour bitmap of an icon with its alpha decided:
// - when any alpha byte is non-zero, the icon carries its own alpha and keeps it;
// - otherwise, when the mask bitmap could be read (same size, same layout), a pixel is
//   opaque where the mask pixel's first byte is 0 and transparent elsewhere;
// - otherwise every pixel that is not pure black is opaque and black ones are transparent.
// A mask shorter than the colour bitmap counts as unreadable.
std::expected<RgbaImage, ImagingError> colour_icon_pixels(BgraView colour, std::optional<BgraView> mask);

// A monochrome icon drawn at 32 x 32 onto a cleared bitmap: drawing leaves the alpha bytes
// at 0, so every pixel that has alpha 0 but is not black becomes opaque.
std::expected<RgbaImage, ImagingError> drawn_icon_pixels(BgraView drawn);

// Resamples to 32 x 32 when needed (Lanczos, three lobes), encodes as PNG and returns a
// "data:image/png;base64," URL.
std::expected<std::string, ImagingError> icon_png_data_url(const RgbaImage& icon);

} // namespace nimbradock::imaging
