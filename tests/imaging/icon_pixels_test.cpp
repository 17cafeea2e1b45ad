#include <gtest/gtest.h>

#include "decoders.h"
#include "imaging/base64.h"
#include "imaging/data_url.h"
#include "imaging/icon_pixels.h"

namespace nimbradock::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 2 x 2 colour bitmap as GetDIBits gives it (blue, green, red, fourth byte): a blue-ish
// pixel, a black one, a white one and a red one, with the given fourth bytes.
Bytes colour_bitmap(std::array<std::uint8_t, 4> alpha)
{
    return { 200, 100, 50, alpha[0], 0, 0, 0, alpha[1], 255, 255, 255, alpha[2], 0, 0, 255, alpha[3] };
}

// The same four pixels as red, green, blue with the expected alpha.
Bytes expected_rgba(std::array<std::uint8_t, 4> alpha)
{
    return { 50, 100, 200, alpha[0], 0, 0, 0, alpha[1], 255, 255, 255, alpha[2], 255, 0, 0, alpha[3] };
}

// A mask read as 32-bit pixels: 0 where the icon is drawn, white where the screen shows.
Bytes mask_bitmap(std::initializer_list<std::uint8_t> first_bytes)
{
    Bytes mask;
    for (auto b : first_bytes)
        mask.insert(mask.end(), { b, b, b, 0 });
    return mask;
}

struct AlphaRuleCase {
    const char* rule;
    Bytes colour;
    std::optional<Bytes> mask;
    Bytes expected;
};

TEST(ColourIconPixels, DecideAlphaByTheThreeRulesInOrder)
{
    AlphaRuleCase const cases[] = {
        { "own alpha wins over the mask", colour_bitmap({ 0, 128, 255, 0 }), mask_bitmap({ 255, 255, 255, 255 }),
            expected_rgba({ 0, 128, 255, 0 }) },
        { "mask decides, even for black", colour_bitmap({ 0, 0, 0, 0 }), mask_bitmap({ 0, 0, 255, 255 }),
            expected_rgba({ 255, 255, 0, 0 }) },
        { "no mask: black is transparent", colour_bitmap({ 0, 0, 0, 0 }), std::nullopt,
            expected_rgba({ 255, 0, 255, 255 }) },
        { "short mask counts as none", colour_bitmap({ 0, 0, 0, 0 }), mask_bitmap({ 255, 255, 255 }),
            expected_rgba({ 255, 0, 255, 255 }) },
    };
    for (auto const& c : cases) {
        std::optional<BgraView> mask;
        if (c.mask)
            mask = BgraView { 2, 2, *c.mask };
        auto const pixels = colour_icon_pixels(BgraView { 2, 2, c.colour }, mask);
        ASSERT_TRUE(pixels.has_value()) << c.rule;
        EXPECT_EQ(pixels->rgba, c.expected) << c.rule;
    }
}

TEST(DrawnIconPixels, MakeColouredPixelsOpaqueAndLeaveBlackTransparent)
{
    auto const pixels = drawn_icon_pixels(BgraView { 2, 2, colour_bitmap({ 0, 0, 0, 90 }) });
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->rgba, expected_rgba({ 255, 0, 255, 90 }));
}

TEST(IconPixels, ShortColourDataGivesNothing)
{
    Bytes const colour(2 * 2 * 4 - 1, 0);
    EXPECT_EQ(colour_icon_pixels(BgraView { 2, 2, colour }, std::nullopt).error(), ImagingError::ShortPixelData);
    EXPECT_EQ(drawn_icon_pixels(BgraView { 2, 2, colour }).error(), ImagingError::ShortPixelData);
}

testing::DecodedPng decode_icon_url(const std::string& url)
{
    EXPECT_TRUE(url.starts_with(kPngDataUrlPrefix));
    auto const file = base64_decode(std::string_view(url).substr(kPngDataUrlPrefix.size()));
    EXPECT_TRUE(file.has_value());
    auto decoded = testing::decode_png(file.value_or(Bytes {}));
    EXPECT_TRUE(decoded.has_value()) << decoded.error();
    return decoded.value_or(testing::DecodedPng {});
}

// An opaque green disc on a transparent background, as a 48 x 48 icon with alpha would be.
RgbaImage disc_icon(int size)
{
    RgbaImage icon { size, size, {} };
    double const centre = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool const inside = (x + 0.5 - centre) * (x + 0.5 - centre) + (y + 0.5 - centre) * (y + 0.5 - centre)
                < centre * centre * 0.6;
            icon.rgba.insert(icon.rgba.end(),
                { 0, static_cast<std::uint8_t>(inside ? 180 : 0), 0, static_cast<std::uint8_t>(inside ? 255 : 0) });
        }
    return icon;
}

TEST(IconPngDataUrl, Resamples48x48To32x32)
{
    auto const url = icon_png_data_url(disc_icon(48));
    ASSERT_TRUE(url.has_value());
    auto const png = decode_icon_url(*url);
    ASSERT_EQ(png.width, kIconSize);
    ASSERT_EQ(png.height, kIconSize);
    auto const at = [&](int x, int y) { return &png.rgba[static_cast<std::size_t>((y * kIconSize + x) * 4)]; };
    EXPECT_EQ(at(16, 16)[3], 255); // inside the disc
    EXPECT_NEAR(at(16, 16)[1], 180, 2);
    EXPECT_EQ(at(0, 0)[3], 0); // the corner stays transparent
    EXPECT_EQ(at(31, 31)[3], 0);
}

TEST(IconPngDataUrl, Keeps32x32PixelsExactly)
{
    auto const icon = disc_icon(kIconSize);
    auto const url = icon_png_data_url(icon);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(decode_icon_url(*url).rgba, icon.rgba);
}

} // namespace
} // namespace nimbradock::imaging
