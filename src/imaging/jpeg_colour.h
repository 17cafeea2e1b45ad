#pragma once
// Colour conversion of the JPEG encoder: RGB to the YCbCr of JFIF,
//   Y  =  0.299 R + 0.587 G + 0.114 B
//   Cb = -0.168736 R - 0.331264 G + 0.5 B + 128
//   Cr =  0.5 R - 0.418688 G - 0.081312 B + 128
// all three level-shifted by -128 for the DCT (so Cb and Cr come out centred on 0).

#include <cstddef>
#include <cstdint>

namespace nimbradock::imaging::jpeg {

// Converts `width` pixels of packed RGB bytes into three rows of floats.
void rgb_to_ycbcr_row(const std::uint8_t* rgb, std::size_t width, float* luma, float* blue, float* red);

} // namespace nimbradock::imaging::jpeg
