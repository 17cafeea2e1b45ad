#pragma once
// Lanczos resampling with three lobes: the kernel sinc(x) sinc(x / 3) for |x| < 3.
//
// When reducing, the kernel is stretched by the reduction factor so that every source
// pixel contributes (no aliasing). Colours are weighted by alpha while filtering, so the
// colour of fully transparent pixels (usually black) does not bleed into the edges.

#include <expected>

#include "imaging/image.h"

namespace nimbradock::imaging {

std::expected<RgbaImage, ImagingError> resample_lanczos3(const RgbaImage& image, int width, int height);

} // namespace nimbradock::imaging
