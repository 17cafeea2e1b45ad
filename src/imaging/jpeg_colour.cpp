#include "imaging/jpeg_colour.h"

#include <cstring>

namespace nimbradock::imaging::jpeg {

namespace {

using Vec4 = float __attribute__((vector_size(16)));
using Vec4i = std::int32_t __attribute__((vector_size(16)));
using Shorts8 = std::int16_t __attribute__((vector_size(16)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

template<typename T> struct YCbCr {
    T luma;
    T blue;
    T red;
};

// One expression for single floats and for four at a time, so both paths round alike.
template<typename T> YCbCr<T> to_ycbcr(T r, T g, T b)
{
    return { 0.299f * r + 0.587f * g + 0.114f * b - 128.0f, -0.168736f * r - 0.331264f * g + 0.5f * b,
        0.5f * r - 0.418688f * g - 0.081312f * b };
}

// Widens 16 bytes into four vectors of four floats. The shuffles interleave with zeros,
// which x86 does in one instruction each (punpcklbw and friends).
struct Widened {
    Vec4 lanes[4];
};

Widened bytes_to_floats(Bytes16 bytes)
{
    Bytes16 const zero {};
    auto const low = reinterpret_cast<Shorts8>(
        __builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    auto const high = reinterpret_cast<Shorts8>(
        __builtin_shufflevector(bytes, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    Shorts8 const zero_shorts {};
    auto const widen = [&](Shorts8 shorts, bool upper) {
        auto const ints = upper
            ? reinterpret_cast<Vec4i>(__builtin_shufflevector(shorts, zero_shorts, 4, 12, 5, 13, 6, 14, 7, 15))
            : reinterpret_cast<Vec4i>(__builtin_shufflevector(shorts, zero_shorts, 0, 8, 1, 9, 2, 10, 3, 11));
        return __builtin_convertvector(ints, Vec4);
    };
    return { { widen(low, false), widen(low, true), widen(high, false), widen(high, true) } };
}

} // namespace

void rgb_to_ycbcr_row(const std::uint8_t* rgb, std::size_t width, float* luma, float* blue, float* red)
{
    std::size_t x = 0;
    // Four pixels (12 bytes) at a time from a 16-byte load, which must stay inside the row.
    for (; x * 3 + 16 <= width * 3; x += 4) {
        Bytes16 bytes;
        std::memcpy(&bytes, rgb + x * 3, sizeof bytes);
        // The lanes hold r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
        auto const widened = bytes_to_floats(bytes);
        Vec4 const a = widened.lanes[0];
        Vec4 const b = widened.lanes[1];
        Vec4 const c = widened.lanes[2];
        auto const out = to_ycbcr(__builtin_shufflevector(__builtin_shufflevector(a, b, 0, 3, 6, 0), c, 0, 1, 2, 5),
            __builtin_shufflevector(__builtin_shufflevector(a, b, 1, 4, 7, 0), c, 0, 1, 2, 6),
            __builtin_shufflevector(__builtin_shufflevector(a, b, 2, 5, 0, 0), c, 0, 1, 4, 7));
        std::memcpy(luma + x, &out.luma, sizeof out.luma);
        std::memcpy(blue + x, &out.blue, sizeof out.blue);
        std::memcpy(red + x, &out.red, sizeof out.red);
    }
    for (const std::uint8_t* p = rgb + x * 3; x < width; ++x, p += 3) {
        auto const out = to_ycbcr(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        luma[x] = out.luma;
        blue[x] = out.blue;
        red[x] = out.red;
    }
}

} // namespace nimbradock::imaging::jpeg
