#include <cstdlib>

#include <gtest/gtest.h>

#include "imaging/lanczos.h"

namespace nimbradock::imaging {
namespace {

RgbaImage solid(int width, int height, std::array<std::uint8_t, 4> pixel)
{
    RgbaImage image { width, height, {} };
    for (int i = 0; i < width * height; ++i)
        image.rgba.insert(image.rgba.end(), pixel.begin(), pixel.end());
    return image;
}

std::array<std::uint8_t, 4> pixel_at(const RgbaImage& image, int x, int y)
{
    auto const i = static_cast<std::size_t>((y * image.width + x) * 4);
    return { image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3] };
}

struct SizeCase {
    int from_width, from_height, to_width, to_height;
};

TEST(Lanczos3, FlatPicturesStayFlatAtEverySize)
{
    std::array<std::uint8_t, 4> const colour { 200, 30, 90, 180 };
    for (auto c : { SizeCase { 48, 48, 32, 32 }, SizeCase { 16, 16, 32, 32 }, SizeCase { 256, 256, 32, 32 },
             SizeCase { 100, 7, 3, 50 }, SizeCase { 1, 1, 32, 32 } }) {
        auto const out = resample_lanczos3(solid(c.from_width, c.from_height, colour), c.to_width, c.to_height);
        ASSERT_TRUE(out.has_value());
        ASSERT_EQ(out->width, c.to_width);
        ASSERT_EQ(out->height, c.to_height);
        for (int y = 0; y < c.to_height; ++y)
            for (int x = 0; x < c.to_width; ++x)
                for (std::size_t k = 0; k < 4; ++k)
                    ASSERT_NEAR(pixel_at(*out, x, y)[k], colour[k], 1)
                        << c.from_width << "x" << c.from_height << " at " << x << "," << y;
    }
}

// One-pixel stripes reduced three times: a kernel that is not widened when reducing would
// pick single stripes (black or white); the stretched kernel averages them to grey.
TEST(Lanczos3, ReducingAveragesInsteadOfAliasing)
{
    RgbaImage stripes { 96, 4, {} };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 96; ++x) {
            auto const v = static_cast<std::uint8_t>(x % 2 == 0 ? 0 : 255);
            stripes.rgba.insert(stripes.rgba.end(), { v, v, v, 255 });
        }
    auto const out = resample_lanczos3(stripes, 32, 4);
    ASSERT_TRUE(out.has_value());
    for (int x = 2; x < 30; ++x)
        EXPECT_NEAR(pixel_at(*out, x, 1)[0], 127, 30) << "column " << x;
}

// Transparent pixels are black in most icons; their colour must not darken the opaque
// pixels next to them.
TEST(Lanczos3, TransparentNeighboursDoNotDarkenTheEdge)
{
    RgbaImage half { 48, 48, {} };
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            half.rgba.insert(half.rgba.end(),
                x < 24 ? std::initializer_list<std::uint8_t> { 255, 255, 255, 255 }
                       : std::initializer_list<std::uint8_t> { 0, 0, 0, 0 });
    auto const out = resample_lanczos3(half, 32, 32);
    ASSERT_TRUE(out.has_value());
    for (int x = 0; x < 32; ++x) {
        auto const p = pixel_at(*out, x, 16);
        if (p[3] > 0) {
            EXPECT_GE(p[0], 250) << "column " << x << " alpha " << int { p[3] };
        }
    }
    EXPECT_EQ(pixel_at(*out, 0, 16)[3], 255);
    EXPECT_EQ(pixel_at(*out, 31, 16)[3], 0);
}

TEST(Lanczos3, RefusesEmptyOrShortInput)
{
    EXPECT_EQ(resample_lanczos3(RgbaImage { 4, 4, std::vector<std::uint8_t>(63) }, 2, 2).error(),
        ImagingError::ShortPixelData);
    EXPECT_EQ(resample_lanczos3(solid(4, 4, { 1, 2, 3, 4 }), 0, 2).error(), ImagingError::EmptyImage);
}

} // namespace
} // namespace nimbradock::imaging
