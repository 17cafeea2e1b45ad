#pragma once
// PNG writer for 8-bit RGBA pictures (colour type 6, not interlaced). Each row gets the
// filter that leaves the smallest sum of absolute differences, then zlib deflates the lot.

#include <cstdint>
#include <expected>
#include <vector>

#include "imaging/image.h"

namespace nimbradock::imaging {

std::expected<std::vector<std::uint8_t>, ImagingError> encode_png(const RgbaImage& image);

} // namespace nimbradock::imaging
