#pragma once
// Forward 8 x 8 DCT of the JPEG encoder.
//
// The transform is the Arai-Agui-Nakajima factorisation (5 multiplications per 8 points):
// its outputs are the true DCT coefficients times a known factor per frequency, and that
// factor is folded into the quantisation step, so quantising costs one multiplication.

#include "imaging/jpeg_tables.h"

#include <array>
#include <cstdint>

namespace nimbradock::imaging::jpeg {

using Block = std::array<float, kBlockSize>; // row-major samples, level-shifted to -128..127

// In place; the result is scaled as described above. Use it only with quant_multipliers().
void forward_dct_scaled(Block& block);

// Multipliers that turn forward_dct_scaled() outputs into quantised coefficients: for the
// row-major index v * 8 + u, 1 / (8 s(u) s(v) q), with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16).
std::array<float, kBlockSize> quant_multipliers(const QuantTable& table);

} // namespace nimbradock::imaging::jpeg
