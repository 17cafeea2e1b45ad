#pragma once
// Baseline JPEG encoder (JFIF): 8-bit YCbCr, every component sampled 1 x 1 (no chroma
// subsampling, so thin coloured text in thumbnails stays sharp), the example quantisation
// tables of the JPEG standard scaled for the quality, and Huffman tables fitted to each
// picture.

#include <cstdint>
#include <expected>
#include <vector>

#include "imaging/image.h"
#include "imaging/jpeg_tables.h"

namespace nimbradock::imaging {

// quality: 1..100 (values outside are clamped). Width and height: 1..65535.
std::expected<std::vector<std::uint8_t>, ImagingError> encode_jpeg(
    const RgbImage& image, int quality = jpeg::kThumbnailQuality);

} // namespace nimbradock::imaging
