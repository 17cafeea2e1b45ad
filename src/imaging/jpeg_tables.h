#pragma once
// Fixed tables of the JPEG encoder: the coefficient order and the quantisation tables.

#include <algorithm>
#include <array>
#include <cstdint>

namespace nimbradock::imaging::jpeg {

inline constexpr int kBlockSize = 64;

// The quality of thumbnails: small files that still read well at card size.
inline constexpr int kThumbnailQuality = 82;

using QuantTable = std::array<std::uint8_t, kBlockSize>; // row-major (natural) order

// Walks the anti-diagonals of the 8 x 8 block, alternating direction: odd diagonals run
// down and to the left, even ones up and to the right.
constexpr std::array<std::uint8_t, kBlockSize> make_zigzag()
{
    std::array<std::uint8_t, kBlockSize> order {};
    std::size_t next = 0;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        int const first_row = std::max(0, diagonal - 7);
        int const last_row = std::min(diagonal, 7);
        for (int step = 0; step <= last_row - first_row; ++step) {
            int const row = diagonal % 2 == 1 ? first_row + step : last_row - step;
            order[next++] = static_cast<std::uint8_t>(row * 8 + diagonal - row);
        }
    }
    return order;
}

// kZigzag[i] is the row-major index of the i-th coefficient in transmission order.
inline constexpr std::array<std::uint8_t, kBlockSize> kZigzag = make_zigzag();

// The example tables of the JPEG standard (ITU-T T.81, Annex K), row-major.
extern const QuantTable kBaseLuminanceTable;
extern const QuantTable kBaseChrominanceTable;

// Scales a base table the usual way: quality q in 1..100 (clamped) gives the factor
// 5000 / q below 50 and 200 - 2q from 50 on; each entry v becomes (v * factor + 50) / 100
// rounded down and kept within 1..255 so that the table stays 8-bit (baseline).
QuantTable scaled_quant_table(const QuantTable& base, int quality);

} // namespace nimbradock::imaging::jpeg
