#pragma once
// The picture types of the imaging module.
//
// Pixels are 8 bits per channel, rows from top to bottom, stored back to back with no
// padding. Capture code reads windows and icons with GetDIBits as 32-bit top-down DIBs,
// whose bytes are blue, green, red and a fourth byte; BgraView carries such a buffer as it
// is, and the conversions below turn it into the red-first layouts that the encoders take
// (thumbnails drop the fourth byte, icons keep it as alpha).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

namespace nimbradock::imaging {

enum class ImagingError {
    EmptyImage, // a width or height below 1
    ImageTooLarge, // beyond what the format or the size arithmetic can hold
    ShortPixelData, // fewer bytes than width x height x channels
    CompressionFailed, // zlib refused
    InvalidBase64,
};

std::string_view describe(ImagingError error);

// Red, green, blue: 3 bytes a pixel. The captured picture of a window.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Red, green, blue, straight (not premultiplied) alpha: 4 bytes a pixel. Icons.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Borrowed 32-bit top-down pixels as GetDIBits gives them: blue, green, red, fourth byte.
struct BgraView {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> bytes;
};

// Byte count of width x height pixels of `channels` bytes; an error when either side is
// below 1 or the product does not fit in memory arithmetic.
std::expected<std::size_t, ImagingError> pixel_bytes(int width, int height, int channels);

std::expected<RgbImage, ImagingError> rgb_from_bgra(BgraView pixels);
std::expected<RgbaImage, ImagingError> rgba_from_bgra(BgraView pixels);

} // namespace nimbradock::imaging
