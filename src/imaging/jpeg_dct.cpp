#include "imaging/jpeg_dct.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nimbradock::imaging::jpeg {

namespace {

// cos(4 pi / 16), cos(6 pi / 16), sqrt(2) cos(6 pi / 16) and sqrt(2) cos(2 pi / 16).
constexpr float kC4 = 0.707106781f;
constexpr float kC6 = 0.382683433f;
constexpr float kR2C6 = 0.541196100f;
constexpr float kR2C2 = 1.306562965f;

// Four columns side by side: GCC's portable vector extension, which becomes SSE on x86-64
// (both builds) without intrinsics.
using Vec4 = float __attribute__((vector_size(16)));
using Vec4i = std::int32_t __attribute__((vector_size(16)));
using Vec4s = std::int16_t __attribute__((vector_size(8)));

Vec4 load(const float* p)
{
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, Vec4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// The 8-point transform down four columns at once; r[k] holds row k of those columns.
void dct_8(Vec4 (&r)[8])
{
    Vec4 const t0 = r[0] + r[7];
    Vec4 const t7 = r[0] - r[7];
    Vec4 const t1 = r[1] + r[6];
    Vec4 const t6 = r[1] - r[6];
    Vec4 const t2 = r[2] + r[5];
    Vec4 const t5 = r[2] - r[5];
    Vec4 const t3 = r[3] + r[4];
    Vec4 const t4 = r[3] - r[4];

    // Even half.
    Vec4 const e0 = t0 + t3;
    Vec4 const e3 = t0 - t3;
    Vec4 const e1 = t1 + t2;
    Vec4 const e2 = t1 - t2;
    r[0] = e0 + e1;
    r[4] = e0 - e1;
    Vec4 const z1 = (e2 + e3) * kC4;
    r[2] = e3 + z1;
    r[6] = e3 - z1;

    // Odd half.
    Vec4 const o0 = t4 + t5;
    Vec4 const o1 = t5 + t6;
    Vec4 const o2 = t6 + t7;
    Vec4 const z5 = (o0 - o2) * kC6;
    Vec4 const z2 = kR2C6 * o0 + z5;
    Vec4 const z4 = kR2C2 * o2 + z5;
    Vec4 const z3 = o1 * kC4;
    Vec4 const z11 = t7 + z3;
    Vec4 const z13 = t7 - z3;
    r[5] = z13 + z2;
    r[3] = z13 - z2;
    r[1] = z11 + z4;
    r[7] = z11 - z4;
}

// Transposes the 4 x 4 block held in a, b, c, d (one row each) and writes its rows to out.
void transpose_4x4(Vec4 a, Vec4 b, Vec4 c, Vec4 d, Vec4* out)
{
    Vec4 const ab_low = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    Vec4 const ab_high = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    Vec4 const cd_low = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    Vec4 const cd_high = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    out[0] = __builtin_shufflevector(ab_low, cd_low, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(ab_low, cd_low, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(ab_high, cd_high, 0, 1, 4, 5);
    out[3] = __builtin_shufflevector(ab_high, cd_high, 2, 3, 6, 7);
}

// The 8 x 8 block as two halves of four columns: left[k] and right[k] are row k.
void transpose(Vec4 (&left)[8], Vec4 (&right)[8])
{
    Vec4 new_left[8];
    Vec4 new_right[8];
    transpose_4x4(left[0], left[1], left[2], left[3], new_left);
    transpose_4x4(left[4], left[5], left[6], left[7], new_right);
    transpose_4x4(right[0], right[1], right[2], right[3], new_left + 4);
    transpose_4x4(right[4], right[5], right[6], right[7], new_right + 4);
    std::copy(new_left, new_left + 8, left);
    std::copy(new_right, new_right + 8, right);
}

double aan_factor(int k)
{
    return k == 0 ? 1.0 : std::numbers::sqrt2 * std::cos(k * std::numbers::pi / 16.0);
}

// Stores eight 32-bit lanes as 16-bit values (quantised coefficients all fit).
void store_narrowed(std::int16_t* out, Vec4i low, Vec4i high)
{
#if defined(__SSE2__)
    auto const packed = _mm_packs_epi32(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(high));
    std::memcpy(out, &packed, sizeof packed);
#else
    auto const narrow_low = __builtin_convertvector(low, Vec4s);
    auto const narrow_high = __builtin_convertvector(high, Vec4s);
    std::memcpy(out, &narrow_low, sizeof narrow_low);
    std::memcpy(out + 4, &narrow_high, sizeof narrow_high);
#endif
}

// Four bits, one per lane, set where the lane is not zero.
std::uint32_t nonzero_lanes(Vec4i values)
{
#if defined(__SSE2__)
    auto const zero = reinterpret_cast<__m128i>(values == Vec4i {});
    return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(zero))) ^ 0xFu;
#else
    std::uint32_t bits = 0;
    for (int lane = 0; lane < 4; ++lane)
        bits |= std::uint32_t { values[lane] != 0 } << lane;
    return bits;
#endif
}

// kTransmissionBits[g][bits]: the non-zero bits of output positions 8g..8g+7 (bit k for
// position 8g + k) moved to their places in transmission order.
using BitTable = std::array<std::array<std::uint64_t, 256>, kBlockSize / 8>;
constexpr BitTable kTransmissionBits = [] {
    std::array<std::size_t, kBlockSize> position {};
    for (std::size_t i = 0; i < kBlockSize; ++i)
        position[kOutputZigzag[i]] = i;
    BitTable table {};
    for (std::size_t group = 0; group < table.size(); ++group)
        for (std::size_t bits = 0; bits < 256; ++bits)
            for (std::size_t k = 0; k < 8; ++k)
                if ((bits >> k & 1) != 0)
                    table[group][bits] |= std::uint64_t { 1 } << position[group * 8 + k];
    return table;
}();

} // namespace

void forward_dct_scaled(const float* samples, std::size_t stride, Block& out)
{
    Vec4 left[8];
    Vec4 right[8];
    for (std::size_t k = 0; k < 8; ++k, samples += stride) {
        left[k] = load(samples);
        right[k] = load(samples + 4);
    }
    dct_8(left); // vertical: rows become vertical frequencies v
    dct_8(right);
    transpose(left, right); // now index x * 8 + v
    dct_8(left); // horizontal: index u * 8 + v
    dct_8(right);
    for (std::size_t k = 0; k < 8; ++k) {
        store(out.data() + k * 8, left[k]);
        store(out.data() + k * 8 + 4, right[k]);
    }
}

void forward_dct_scaled(Block& block)
{
    forward_dct_scaled(block.data(), 8, block);
}

std::array<float, kBlockSize> quant_multipliers(const QuantTable& table)
{
    std::array<float, kBlockSize> multipliers {};
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
            multipliers[dct_output_index(u, v)] = static_cast<float>(
                1.0 / (8.0 * aan_factor(u) * aan_factor(v) * table[static_cast<std::size_t>(v * 8 + u)]));
    return multipliers;
}

std::uint64_t quantise(const Block& block, const std::array<float, kBlockSize>& multipliers, std::int16_t* out)
{
    Vec4i const sign_bit = { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN };
    Vec4 const half = { 0.5f, 0.5f, 0.5f, 0.5f };
    // Adding 0.5 with the value's own sign and truncating rounds half away from zero.
    auto const round = [&](Vec4 scaled) {
        auto const signed_half
            = reinterpret_cast<Vec4>(reinterpret_cast<Vec4i>(half) | (reinterpret_cast<Vec4i>(scaled) & sign_bit));
        return __builtin_convertvector(scaled + signed_half, Vec4i);
    };
    std::uint64_t nonzero = 0;
    for (std::size_t i = 0; i < kBlockSize; i += 8) {
        auto const low = round(load(block.data() + i) * load(multipliers.data() + i));
        auto const high = round(load(block.data() + i + 4) * load(multipliers.data() + i + 4));
        store_narrowed(out + i, low, high);
        nonzero |= kTransmissionBits[i / 8][nonzero_lanes(low) | nonzero_lanes(high) << 4];
    }
    return nonzero;
}

} // namespace nimbradock::imaging::jpeg
