#pragma once
// Fixed tables of the JPEG encoder: the coefficient order and the quantisation tables.

#include <array>
#include <cstdint>

namespace nimbradock::imaging::jpeg {

inline constexpr int kBlockSize = 64;

// The quality of thumbnails: small files that still read well at card size.
inline constexpr int kThumbnailQuality = 82;

using QuantTable = std::array<std::uint8_t, kBlockSize>; // row-major (natural) order

// kZigzag[i] is the row-major index of the i-th coefficient in transmission order.
extern const std::array<std::uint8_t, kBlockSize> kZigzag;

// The example tables of the JPEG standard (ITU-T T.81, Annex K), row-major.
extern const QuantTable kBaseLuminanceTable;
extern const QuantTable kBaseChrominanceTable;

// Scales a base table the usual way: quality q in 1..100 (clamped) gives the factor
// 5000 / q below 50 and 200 - 2q from 50 on; each entry v becomes (v * factor + 50) / 100
// rounded down and kept within 1..255 so that the table stays 8-bit (baseline).
QuantTable scaled_quant_table(const QuantTable& base, int quality);

} // namespace nimbradock::imaging::jpeg
