#include "imaging/jpeg_dct.h"

#include <cmath>
#include <numbers>

namespace nimbradock::imaging::jpeg {

namespace {

// cos(4 pi / 16), cos(6 pi / 16), sqrt(2) cos(6 pi / 16) and sqrt(2) cos(2 pi / 16).
constexpr float kC4 = 0.707106781f;
constexpr float kC6 = 0.382683433f;
constexpr float kR2C6 = 0.541196100f;
constexpr float kR2C2 = 1.306562965f;

// One 8-point pass over data[0], data[stride], ... data[7 * stride].
inline void dct_8(float* data, int stride)
{
    float const* const d = data;
    auto const at = [stride](int i) { return i * stride; };
    float const t0 = d[at(0)] + d[at(7)];
    float const t7 = d[at(0)] - d[at(7)];
    float const t1 = d[at(1)] + d[at(6)];
    float const t6 = d[at(1)] - d[at(6)];
    float const t2 = d[at(2)] + d[at(5)];
    float const t5 = d[at(2)] - d[at(5)];
    float const t3 = d[at(3)] + d[at(4)];
    float const t4 = d[at(3)] - d[at(4)];

    // Even half.
    float const e0 = t0 + t3;
    float const e3 = t0 - t3;
    float const e1 = t1 + t2;
    float const e2 = t1 - t2;
    data[at(0)] = e0 + e1;
    data[at(4)] = e0 - e1;
    float const z1 = (e2 + e3) * kC4;
    data[at(2)] = e3 + z1;
    data[at(6)] = e3 - z1;

    // Odd half.
    float const o0 = t4 + t5;
    float const o1 = t5 + t6;
    float const o2 = t6 + t7;
    float const z5 = (o0 - o2) * kC6;
    float const z2 = kR2C6 * o0 + z5;
    float const z4 = kR2C2 * o2 + z5;
    float const z3 = o1 * kC4;
    float const z11 = t7 + z3;
    float const z13 = t7 - z3;
    data[at(5)] = z13 + z2;
    data[at(3)] = z13 - z2;
    data[at(1)] = z11 + z4;
    data[at(7)] = z11 - z4;
}

double aan_factor(int k)
{
    return k == 0 ? 1.0 : std::numbers::sqrt2 * std::cos(k * std::numbers::pi / 16.0);
}

} // namespace

void forward_dct_scaled(Block& block)
{
    for (int row = 0; row < 8; ++row)
        dct_8(block.data() + row * 8, 1);
    for (int column = 0; column < 8; ++column)
        dct_8(block.data() + column, 8);
}

std::array<float, kBlockSize> quant_multipliers(const QuantTable& table)
{
    std::array<float, kBlockSize> multipliers{};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            auto const i = static_cast<std::size_t>(v * 8 + u);
            multipliers[i] = static_cast<float>(1.0 / (8.0 * aan_factor(u) * aan_factor(v) * table[i]));
        }
    }
    return multipliers;
}

} // namespace nimbradock::imaging::jpeg
