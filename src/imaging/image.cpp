#include "imaging/image.h"

#include <limits>
#include <utility>

namespace nimbradock::imaging {

std::string_view describe(ImagingError error)
{
    switch (error) {
    case ImagingError::EmptyImage:
        return "image has no pixels";
    case ImagingError::ImageTooLarge:
        return "image is too large";
    case ImagingError::ShortPixelData:
        return "pixel data is shorter than the image";
    case ImagingError::CompressionFailed:
        return "compression failed";
    case ImagingError::InvalidBase64:
        return "invalid Base64 text";
    }
    return "unknown imaging error";
}

std::expected<std::size_t, ImagingError> pixel_bytes(int width, int height, int channels)
{
    if (width < 1 || height < 1 || channels < 1)
        return std::unexpected(ImagingError::EmptyImage);
    auto const w = static_cast<std::size_t>(width);
    auto const h = static_cast<std::size_t>(height);
    auto const c = static_cast<std::size_t>(channels);
    auto constexpr kMax = std::numeric_limits<std::size_t>::max();
    if (w > kMax / h || w * h > kMax / c)
        return std::unexpected(ImagingError::ImageTooLarge);
    return w * h * c;
}

namespace {

// Reorders 32-bit BGRA pixels into red-first pixels of `Channels` bytes (3 drops the fourth
// byte, 4 keeps it as alpha).
template<std::size_t Channels> std::expected<std::vector<std::uint8_t>, ImagingError> from_bgra(BgraView pixels)
{
    auto const bytes = pixel_bytes(pixels.width, pixels.height, 4);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (pixels.bytes.size() < *bytes)
        return std::unexpected(ImagingError::ShortPixelData);
    auto const count = *bytes / 4;
    std::vector<std::uint8_t> out(count * Channels);
    auto const* src = pixels.bytes.data();
    auto* dst = out.data();
    for (std::size_t i = 0; i < count; ++i, src += 4, dst += Channels) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        if constexpr (Channels == 4)
            dst[3] = src[3];
    }
    return out;
}

} // namespace

std::expected<RgbImage, ImagingError> rgb_from_bgra(BgraView pixels)
{
    auto rgb = from_bgra<3>(pixels);
    if (!rgb)
        return std::unexpected(rgb.error());
    return RgbImage { pixels.width, pixels.height, std::move(*rgb) };
}

std::expected<RgbaImage, ImagingError> rgba_from_bgra(BgraView pixels)
{
    auto rgba = from_bgra<4>(pixels);
    if (!rgba)
        return std::unexpected(rgba.error());
    return RgbaImage { pixels.width, pixels.height, std::move(*rgba) };
}

} // namespace nimbradock::imaging
