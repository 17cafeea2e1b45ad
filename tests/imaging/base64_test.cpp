#include <gtest/gtest.h>

#include "imaging/base64.h"
#include "imaging/data_url.h"

namespace nimbradock::imaging {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return { text.begin(), text.end() };
}

struct Vector {
    std::string_view plain;
    std::string_view encoded;
};

// RFC 4648, section 10.
constexpr Vector kRfcVectors[] = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
};

TEST(Base64, EncodesAndDecodesTheRfcVectors)
{
    for (auto const& v : kRfcVectors) {
        EXPECT_EQ(base64_encode(bytes_of(v.plain)), v.encoded);
        auto const decoded = base64_decode(v.encoded);
        ASSERT_TRUE(decoded.has_value()) << v.encoded;
        EXPECT_EQ(*decoded, bytes_of(v.plain));
    }
}

TEST(Base64, UsesTheStandardAlphabetNotTheUrlSafeOne)
{
    std::vector<std::uint8_t> const high_bits { 0xFB, 0xEF, 0xBE, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(base64_encode(high_bits), "++++////");
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256 * 3 + 1; ++i)
        all.push_back(static_cast<std::uint8_t>(i * 7));
    auto const decoded = base64_decode(base64_encode(all));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, all);
}

TEST(Base64, RejectsTextWithMoreThanOneMeaningOrNone)
{
    for (std::string_view bad :
        { "Zg=", "Zg", "Zg=a", "Z===", "====", "=Zg=", "Zh==", "Zm9=", "Zm9v\n", "Zm-_", "Zm 9", "Zm9vYg==Zm9v" }) {
        auto const decoded = base64_decode(bad);
        ASSERT_FALSE(decoded.has_value()) << bad;
        EXPECT_EQ(decoded.error(), ImagingError::InvalidBase64) << bad;
    }
}

TEST(DataUrl, IsTheMediaTypePrefixAndTheWholeFile)
{
    auto const file = bytes_of("foobar");
    EXPECT_EQ(png_data_url(file), "data:image/png;base64,Zm9vYmFy");
    EXPECT_EQ(jpeg_data_url(bytes_of("fo")), "data:image/jpeg;base64,Zm8=");
}

} // namespace
} // namespace nimbradock::imaging
