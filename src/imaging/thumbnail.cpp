#include "imaging/thumbnail.h"

#include <algorithm>
#include <limits>

#include "imaging/data_url.h"
#include "imaging/jpeg_encoder.h"

namespace nimbradock::imaging {

namespace {

// A fraction with a positive denominator.
struct Ratio {
    std::int64_t numerator;
    std::int64_t denominator;
};

bool less(Ratio a, Ratio b)
{
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

// value x ratio rounded half away from zero, for non-negative value and ratio.
std::uint64_t scale_rounded(std::uint64_t value, Ratio ratio)
{
    auto const n = static_cast<std::uint64_t>(ratio.numerator);
    auto const d = static_cast<std::uint64_t>(ratio.denominator);
    return (2 * value * n + d) / (2 * d);
}

std::uint32_t to_u32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

ThumbnailBox thumbnail_box(int bar_height, int bar_width)
{
    Ratio scale { 1, 1 };
    for (auto candidate : { Ratio { bar_height, kDefaultBarHeight }, Ratio { bar_width, kDefaultBarWidth } })
        if (less(scale, candidate))
            scale = candidate;
    return { to_u32(scale_rounded(kBaseBoxWidth, scale)), to_u32(scale_rounded(kBaseBoxHeight, scale)) };
}

std::optional<PixelSize> thumbnail_size(PixelSize source, ThumbnailBox box)
{
    if (source.width < 1 || source.height < 1)
        return std::nullopt;
    Ratio scale { 1, 1 };
    for (auto candidate : { Ratio { box.width, source.width }, Ratio { box.height, source.height } })
        if (less(candidate, scale))
            scale = candidate;
    auto const side = [&](int length) {
        // k <= 1, so the result never exceeds the source side and fits an int.
        return std::max(1, static_cast<int>(scale_rounded(static_cast<std::uint64_t>(length), scale)));
    };
    return PixelSize { side(source.width), side(source.height) };
}

std::expected<std::string, ImagingError> thumbnail_data_url(const RgbImage& picture)
{
    auto const jpeg = encode_jpeg(picture);
    if (!jpeg)
        return std::unexpected(jpeg.error());
    return jpeg_data_url(*jpeg);
}

} // namespace nimbradock::imaging
