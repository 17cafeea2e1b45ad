#include "imaging/jpeg_tables.h"

#include <algorithm>

namespace nimbradock::imaging::jpeg {

namespace {

// Walks the anti-diagonals of the 8 x 8 block, alternating direction: odd diagonals
// run down and to the left, even ones up and to the right.
constexpr std::array<std::uint8_t, kBlockSize> make_zigzag()
{
    std::array<std::uint8_t, kBlockSize> order{};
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

} // namespace

const std::array<std::uint8_t, kBlockSize> kZigzag = make_zigzag();

const QuantTable kBaseLuminanceTable = {
    16, 11, 10, 16, 24,  40,  51,  61,  //
    12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  //
    14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  //
    24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, //
    72, 92, 95, 98, 112, 100, 103, 99,  //
};

const QuantTable kBaseChrominanceTable = {
    17, 18, 24, 47, 99, 99, 99, 99, //
    18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, //
    47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
};

QuantTable scaled_quant_table(const QuantTable& base, int quality)
{
    int const q = std::clamp(quality, 1, 100);
    int const factor = q < 50 ? 5000 / q : 200 - 2 * q;
    QuantTable table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(std::clamp((base[i] * factor + 50) / 100, 1, 255));
    return table;
}

} // namespace nimbradock::imaging::jpeg
