#pragma once
// Forward 8 x 8 DCT and quantisation of the JPEG encoder.
//
// The transform is the Arai-Agui-Nakajima factorisation (5 multiplications per 8 points):
// its outputs are the true DCT coefficients times a known factor per frequency, and that
// factor is folded into the quantisation step, so quantising costs one multiplication.
// Both passes run down the columns, four columns at a time in SIMD registers; a transpose
// between them leaves the result transposed, and the quantisation and zigzag tables are
// laid out to match instead of transposing back.

#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/jpeg_tables.h"

namespace nimbradock::imaging::jpeg {

// Input: row-major samples (index y * 8 + x), level-shifted to -128..127.
// Output of forward_dct_scaled(): index u * 8 + v for horizontal frequency u and vertical
// frequency v, scaled as described above.
using Block = std::array<float, kBlockSize>;

constexpr std::size_t dct_output_index(int u, int v)
{
    return static_cast<std::size_t>(u * 8 + v);
}

void forward_dct_scaled(Block& block);

// The same, reading the input rows from `samples`, `stride` floats apart.
void forward_dct_scaled(const float* samples, std::size_t stride, Block& out);

// Multipliers, in the output layout, that turn forward_dct_scaled() outputs into quantised
// coefficients: 1 / (8 s(u) s(v) q(u, v)), with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16),
// q taken from a row-major table.
std::array<float, kBlockSize> quant_multipliers(const QuantTable& table);

// Quantises a transformed block: each coefficient times its multiplier, rounded half away
// from zero, written to out[0..63] in the output layout (read them in transmission order
// through kOutputZigzag). Returns bit i set when the i-th coefficient in transmission order
// is non-zero.
// No clamping is needed: with samples in -128..127 the DC lies within -1024..1016 and an
// AC coefficient within -1020..1020, which are the 11 and 10 bits baseline JPEG allows
// (the DC difference of two blocks stays within 11 bits too).
std::uint64_t quantise(const Block& block, const std::array<float, kBlockSize>& multipliers, std::int16_t* out);

// kOutputZigzag[i]: where the i-th coefficient in transmission order sits in the output.
inline constexpr std::array<std::uint8_t, kBlockSize> kOutputZigzag = [] {
    std::array<std::uint8_t, kBlockSize> order {};
    for (std::size_t i = 0; i < kBlockSize; ++i)
        order[i] = static_cast<std::uint8_t>(dct_output_index(kZigzag[i] % 8, kZigzag[i] / 8));
    return order;
}();

} // namespace nimbradock::imaging::jpeg
