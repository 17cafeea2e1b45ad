#include <cmath>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "decoders.h"
#include "imaging/jpeg_dct.h"
#include "imaging/jpeg_encoder.h"
#include "pictures.h"

namespace nimbradock::imaging {
namespace {

using testing::decode_jpeg;
using testing::gradient_picture;
using testing::noise_picture;
using testing::solid_picture;

struct Difference {
    double mean = 0.0;
    int max = 0;
};

Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    Difference d;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int const delta = std::abs(int { a[i] } - int { b[i] });
        d.mean += delta;
        d.max = std::max(d.max, delta);
    }
    d.mean /= static_cast<double>(a.size());
    return d;
}

std::vector<std::uint8_t> encode_or_fail(const RgbImage& image, int quality = jpeg::kThumbnailQuality)
{
    auto jpeg = encode_jpeg(image, quality);
    EXPECT_TRUE(jpeg.has_value());
    return jpeg.value_or(std::vector<std::uint8_t> {});
}

struct PictureCase {
    const char* name;
    RgbImage picture;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PictureCase& test_case, std::ostream* out)
{
    *out << test_case.name;
}

class DecodesAsBaselineYCbCr : public ::testing::TestWithParam<PictureCase> { };

TEST_P(DecodesAsBaselineYCbCr, WithFullResolutionChroma)
{
    auto const& picture = GetParam().picture;
    auto const decoded = decode_jpeg(encode_or_fail(picture));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->warnings, 0);
    EXPECT_EQ(decoded->width, picture.width);
    EXPECT_EQ(decoded->height, picture.height);
    EXPECT_TRUE(decoded->ycbcr);
    EXPECT_FALSE(decoded->progressive);
    ASSERT_EQ(decoded->sampling.size(), 3u);
    for (auto const& component : decoded->sampling) {
        EXPECT_EQ(component.horizontal, 1);
        EXPECT_EQ(component.vertical, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DecodesAsBaselineYCbCr,
    ::testing::Values(PictureCase { "single_pixel", solid_picture(1, 1, 200, 10, 90) },
        PictureCase { "partial_blocks", gradient_picture(13, 7) }, PictureCase { "one_row", gradient_picture(33, 1) },
        PictureCase { "thumbnail", gradient_picture(280, 158) },
        PictureCase { "noise_every_symbol", noise_picture(64, 48) },
        PictureCase { "window_like", testing::window_like_picture(280, 158) }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(JpegEncoder, WritesTheQuality82TablesThatLibjpegMakes)
{
    auto const decoded = decode_jpeg(encode_or_fail(gradient_picture(16, 16)));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->quant[0], testing::libjpeg_quant_table(0, 82));
    EXPECT_EQ(decoded->quant[1], testing::libjpeg_quant_table(1, 82));
    // Anchors by hand: floor((36 v + 50) / 100) of the first and last base entries.
    EXPECT_EQ(decoded->quant[0][0], 6); // 16
    EXPECT_EQ(decoded->quant[0][63], 36); // 99
    EXPECT_EQ(decoded->quant[1][0], 6); // 17
    EXPECT_EQ(decoded->quant[1][63], 36); // 99
}

TEST(JpegEncoder, QualityScalesTablesTheUsualWay)
{
    for (int quality : { 1, 10, 49, 50, 75, 82, 95, 100 }) {
        auto const luminance = jpeg::scaled_quant_table(jpeg::kBaseLuminanceTable, quality);
        auto const chrominance = jpeg::scaled_quant_table(jpeg::kBaseChrominanceTable, quality);
        auto const expected_luminance = testing::libjpeg_quant_table(0, quality);
        auto const expected_chrominance = testing::libjpeg_quant_table(1, quality);
        for (std::size_t i = 0; i < 64; ++i) {
            EXPECT_EQ(luminance[i], expected_luminance[i]) << "quality " << quality << " entry " << i;
            EXPECT_EQ(chrominance[i], expected_chrominance[i]) << "quality " << quality << " entry " << i;
        }
    }
}

TEST(JpegEncoder, GradientSurvivesTheRoundTrip)
{
    auto const picture = gradient_picture(280, 158);
    auto const decoded = decode_jpeg(encode_or_fail(picture));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    auto const difference = compare(picture.rgb, decoded->rgb);
    EXPECT_LT(difference.mean, 1.5);
    EXPECT_LE(difference.max, 8);
}

RgbImage checkerboard(int width, int height)
{
    RgbImage image { width, height, {} };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto const v = static_cast<std::uint8_t>((x + y) % 2 == 0 ? 0 : 255);
            image.rgb.insert(image.rgb.end(), { v, v, v });
        }
    return image;
}

// Rows of 255 and 0 following the sign of cos((2y + 1) pi / 4): the largest AC coefficient
// 8-bit samples can make, 1020 at vertical frequency 4.
RgbImage largest_ac_stripes()
{
    RgbImage image { 8, 8, {} };
    for (int y = 0; y < 8; ++y) {
        auto const v = static_cast<std::uint8_t>(y % 4 == 0 || y % 4 == 3 ? 255 : 0);
        for (int x = 0; x < 8; ++x)
            image.rgb.insert(image.rgb.end(), { v, v, v });
    }
    return image;
}

// At quality 100 every table entry is 1, so coefficients reach the largest sizes baseline
// allows: the DC of a black block (-1024) and differences of 11 bits, AC values of 10 bits.
// They must still decode, and decode close.
TEST(JpegEncoder, LargestCoefficientsAtQuality100DecodeClose)
{
    PictureCase const cases[] = {
        { "black", solid_picture(24, 16, 0, 0, 0) },
        { "white", solid_picture(24, 16, 255, 255, 255) },
        { "black_block_then_white_block",
            [] { // DC difference 2040, 11 bits
                auto picture = solid_picture(16, 8, 0, 0, 0);
                for (std::size_t y = 0; y < 8; ++y)
                    std::fill_n(
                        picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * 48 + 24), 24, std::uint8_t { 255 });
                return picture;
            }() },
        { "checkerboard", checkerboard(16, 16) },
        { "largest_ac", largest_ac_stripes() },
        { "noise", noise_picture(32, 24) },
    };
    for (auto const& c : cases) {
        auto const decoded = decode_jpeg(encode_or_fail(c.picture, 100));
        ASSERT_TRUE(decoded.has_value()) << c.name << ": " << decoded.error();
        EXPECT_EQ(decoded->warnings, 0) << c.name;
        EXPECT_LE(compare(c.picture.rgb, decoded->rgb).max, 4) << c.name;
    }
}

TEST(JpegEncoder, LargestAcStripesReachTheBound)
{
    auto const blocks = testing::read_coefficients(encode_or_fail(largest_ac_stripes(), 100), 0);
    ASSERT_TRUE(blocks.has_value()) << blocks.error();
    EXPECT_EQ((*blocks)[0][4 * 8 + 0], 1020); // vertical frequency 4, horizontal 0
}

// Flat colours test the colour conversion alone: a swapped or unshifted channel is far off.
TEST(JpegEncoder, FlatColoursKeepTheirColour)
{
    struct Colour {
        std::uint8_t r, g, b;
    };
    for (auto c : { Colour { 255, 0, 0 }, Colour { 0, 255, 0 }, Colour { 0, 0, 255 }, Colour { 255, 255, 255 },
             Colour { 0, 0, 0 }, Colour { 128, 128, 128 }, Colour { 250, 200, 20 } }) {
        auto const picture = solid_picture(19, 11, c.r, c.g, c.b);
        auto const decoded = decode_jpeg(encode_or_fail(picture));
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_LE(compare(picture.rgb, decoded->rgb).max, 3)
            << "colour " << int { c.r } << "," << int { c.g } << "," << int { c.b };
    }
}

TEST(JpegEncoder, RefusesPicturesItCannotWrite)
{
    EXPECT_EQ(encode_jpeg(RgbImage { 0, 10, {} }).error(), ImagingError::EmptyImage);
    EXPECT_EQ(
        encode_jpeg(RgbImage { 4, 4, std::vector<std::uint8_t>(4 * 4 * 3 - 1) }).error(), ImagingError::ShortPixelData);
    EXPECT_EQ(
        encode_jpeg(RgbImage { 65536, 1, std::vector<std::uint8_t>(65536 * 3) }).error(), ImagingError::ImageTooLarge);
}

// Grey pixels have Cb = Cr = 0 and Y = grey - 128, so the luminance coefficients of a grey
// picture can be worked out here from the definition: round(F(u, v) / q(u, v)). Noise puts
// energy at every frequency, so a transposed table or a misplaced coefficient shows.
TEST(JpegEncoder, LuminanceCoefficientsAreTheDefinedDctOverTheTable)
{
    std::mt19937 random(9);
    RgbImage picture { 16, 8, {} };
    for (int i = 0; i < 16 * 8; ++i) {
        auto const grey = static_cast<std::uint8_t>(random() & 0xFF);
        picture.rgb.insert(picture.rgb.end(), { grey, grey, grey });
    }
    auto const blocks = testing::read_coefficients(encode_or_fail(picture), 0);
    ASSERT_TRUE(blocks.has_value()) << blocks.error();
    ASSERT_EQ(blocks->size(), 2u);
    auto const table = testing::libjpeg_quant_table(0, 82);
    auto const c = [](int k) { return k == 0 ? 1.0 / std::sqrt(2.0) : 1.0; };
    for (std::size_t b = 0; b < 2; ++b) {
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                double sum = 0.0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        auto const pixel = static_cast<std::size_t>(y * 16 + static_cast<int>(b) * 8 + x) * 3;
                        sum += (picture.rgb[pixel] - 128.0) * std::cos((2 * x + 1) * u * M_PI / 16)
                            * std::cos((2 * y + 1) * v * M_PI / 16);
                    }
                auto const i = static_cast<std::size_t>(v * 8 + u);
                double const exact = 0.25 * c(u) * c(v) * sum / table[i];
                EXPECT_NEAR((*blocks)[b][i], exact, 0.51) << "block " << b << " u " << u << " v " << v;
            }
        }
    }
}

// The fast transform folds its scale factors into the quantisation multipliers; with a table
// of ones the product must be the DCT as JPEG defines it, at every frequency.
TEST(JpegDct, ScaledTransformTimesMultipliersIsTheDefinedDct)
{
    auto const c = [](int k) { return k == 0 ? 1.0 / std::sqrt(2.0) : 1.0; };
    jpeg::QuantTable ones {};
    ones.fill(1);
    auto const multipliers = jpeg::quant_multipliers(ones);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-128.0f, 127.0f);
    for (int trial = 0; trial < 20; ++trial) {
        jpeg::Block block {};
        for (auto& s : block)
            s = sample(random);
        auto fast = block;
        jpeg::forward_dct_scaled(fast);
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                double sum = 0.0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        sum += double { block[static_cast<std::size_t>(y * 8 + x)] }
                            * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                auto const i = jpeg::dct_output_index(u, v);
                EXPECT_NEAR(double { fast[i] * multipliers[i] }, 0.25 * c(u) * c(v) * sum, 0.01)
                    << "u " << u << " v " << v;
            }
        }
    }
}

} // namespace
} // namespace nimbradock::imaging
