#include <random>

#include <gtest/gtest.h>

#include "decoders.h"
#include "imaging/png_encoder.h"

namespace nimbradock::imaging {
namespace {

RgbaImage rgba_noise(int width, int height)
{
    std::mt19937 random(5);
    RgbaImage image { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4)) };
    for (auto& byte : image.rgba)
        byte = static_cast<std::uint8_t>(random() & 0xFF);
    return image;
}

// Smooth colour with an alpha ramp.
RgbaImage rgba_gradient(int width, int height)
{
    RgbaImage image { width, height, {} };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(),
                { static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8),
                    static_cast<std::uint8_t>((x + y) * 4), static_cast<std::uint8_t>(255 - y * 7) });
    return image;
}

// Every row the same noise: the Up filter predicts it exactly.
RgbaImage repeated_rows(int width, int height)
{
    auto const row = rgba_noise(width, 1);
    RgbaImage image { width, height, {} };
    for (int y = 0; y < height; ++y)
        image.rgba.insert(image.rgba.end(), row.rgba.begin(), row.rgba.end());
    return image;
}

// Noise constant down the columns on the left half and constant along the rows on the
// right half: only Paeth predicts both halves, by choosing the pixel above on the left and
// the pixel to the left on the right.
RgbaImage paeth_quilt(int width, int height)
{
    auto const columns = rgba_noise(width, 1);
    auto const rows = rgba_noise(height, 1);
    RgbaImage image { width, height, {} };
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            auto const& source = x < static_cast<std::size_t>(width) / 2 ? columns.rgba : rows.rgba;
            auto const at = (x < static_cast<std::size_t>(width) / 2 ? x : y) * 4;
            image.rgba.insert(image.rgba.end(), source.begin() + static_cast<std::ptrdiff_t>(at),
                source.begin() + static_cast<std::ptrdiff_t>(at + 4));
        }
    return image;
}

struct PngCase {
    const char* name;
    RgbaImage image;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PngCase& test_case, std::ostream* out)
{
    *out << test_case.name;
}

class PngRoundTrip : public ::testing::TestWithParam<PngCase> { };

TEST_P(PngRoundTrip, DecodesToTheSamePixels)
{
    auto const& image = GetParam().image;
    auto const png = encode_png(image);
    ASSERT_TRUE(png.has_value());
    auto const decoded = testing::decode_png(*png);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->width, image.width);
    EXPECT_EQ(decoded->height, image.height);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngRoundTrip,
    ::testing::Values(PngCase { "one_transparent_pixel", RgbaImage { 1, 1, { 0, 0, 0, 0 } } },
        PngCase { "icon_gradient", rgba_gradient(32, 32) }, PngCase { "noise", rgba_noise(7, 5) },
        PngCase { "tall_and_thin", rgba_gradient(3, 30) }, PngCase { "repeated_rows", repeated_rows(16, 8) },
        PngCase { "paeth_quilt", paeth_quilt(16, 16) }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PngEncoder, RefusesPicturesItCannotWrite)
{
    EXPECT_EQ(encode_png(RgbaImage { 2, 0, {} }).error(), ImagingError::EmptyImage);
    EXPECT_EQ(encode_png(RgbaImage { 2, 2, std::vector<std::uint8_t>(15) }).error(), ImagingError::ShortPixelData);
}

} // namespace
} // namespace nimbradock::imaging
