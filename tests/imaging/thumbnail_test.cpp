#include <gtest/gtest.h>

#include "decoders.h"
#include "imaging/base64.h"
#include "imaging/data_url.h"
#include "imaging/thumbnail.h"
#include "pictures.h"

namespace nimbradock::imaging {
namespace {

struct BoxCase {
    int bar_height;
    int bar_width;
    ThumbnailBox box;
};

TEST(ThumbnailBox, GrowsWithTheLargerBarScaleAndNeverShrinks)
{
    BoxCase const cases[] = {
        { 165, 200, { 280, 180 } }, // the defaults
        { 320, 200, { 543, 349 } }, // tallest bar: s = 320 / 165
        { 102, 160, { 280, 180 } }, // smaller bars do not shrink the box
        { 165, 420, { 588, 378 } }, // widest side bar: s = 2.1
        { 200, 300, { 420, 270 } }, // the larger of the two scales wins
        { 165, 205, { 287, 185 } }, // 180 x 1.025 = 184.5 exactly: halves round up
    };
    for (auto const& c : cases)
        EXPECT_EQ(thumbnail_box(c.bar_height, c.bar_width), c.box) << c.bar_height << " x " << c.bar_width;
}

struct SizeCase {
    PixelSize source;
    ThumbnailBox box;
    PixelSize expected;
};

TEST(ThumbnailSize, FitsTheBoxAndOnlyEverReduces)
{
    ThumbnailBox const box { 280, 180 };
    SizeCase const cases[] = {
        { { 1920, 1080 }, box, { 280, 158 } }, // 1080 x 280 / 1920 = 157.5 rounds up
        { { 200, 100 }, box, { 200, 100 } }, // not enlarged
        { { 1080, 1920 }, box, { 101, 180 } }, // portrait: height limits
        { { 16, 16 }, box, { 16, 16 } }, { { 10000, 16 }, box, { 280, 1 } }, // never below 1
        { { 2560, 1440 }, { 543, 349 }, { 543, 305 } }, // a larger box
    };
    for (auto const& c : cases)
        EXPECT_EQ(thumbnail_size(c.source, c.box), c.expected) << c.source.width << " x " << c.source.height;
    EXPECT_EQ(thumbnail_size({ 0, 100 }, box), std::nullopt);
}

TEST(ThumbnailDataUrl, IsAJpegOfThePictureBehindTheJpegPrefix)
{
    auto const picture = testing::gradient_picture(280, 158);
    auto const url = thumbnail_data_url(picture);
    ASSERT_TRUE(url.has_value());
    ASSERT_TRUE(url->starts_with(kJpegDataUrlPrefix));
    auto const file = base64_decode(std::string_view(*url).substr(kJpegDataUrlPrefix.size()));
    ASSERT_TRUE(file.has_value());
    auto const decoded = testing::decode_jpeg(*file);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->width, 280);
    EXPECT_EQ(decoded->height, 158);
}

TEST(ThumbnailDataUrl, ShortPixelDataGivesNothing)
{
    auto picture = testing::gradient_picture(40, 40);
    picture.rgb.resize(40 * 40 * 3 - 1);
    EXPECT_EQ(thumbnail_data_url(picture).error(), ImagingError::ShortPixelData);
}

} // namespace
} // namespace nimbradock::imaging
