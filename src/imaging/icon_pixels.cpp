#include "imaging/icon_pixels.h"

#include <algorithm>

#include "imaging/data_url.h"
#include "imaging/lanczos.h"
#include "imaging/png_encoder.h"

namespace nimbradock::imaging {

namespace {

constexpr std::size_t kChannels = 4;

bool is_black(const std::uint8_t* pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

bool any_alpha(const RgbaImage& image)
{
    for (std::size_t i = 3; i < image.rgba.size(); i += kChannels)
        if (image.rgba[i] != 0)
            return true;
    return false;
}

bool mask_readable(const RgbaImage& image, const std::optional<BgraView>& mask)
{
    if (!mask || mask->width != image.width || mask->height != image.height)
        return false;
    return mask->bytes.size() >= image.rgba.size();
}

std::expected<std::string, ImagingError> png_data_url_of(const RgbaImage& image)
{
    auto const png = encode_png(image);
    if (!png)
        return std::unexpected(png.error());
    return png_data_url(*png);
}

void opaque_where_not_black(RgbaImage& image)
{
    for (std::size_t i = 0; i < image.rgba.size(); i += kChannels)
        if (image.rgba[i + 3] == 0 && !is_black(&image.rgba[i]))
            image.rgba[i + 3] = 255;
}

} // namespace

std::expected<RgbaImage, ImagingError> colour_icon_pixels(BgraView colour, std::optional<BgraView> mask)
{
    auto image = rgba_from_bgra(colour);
    if (!image || any_alpha(*image))
        return image;
    if (mask_readable(*image, mask)) {
        for (std::size_t i = 0; i < image->rgba.size(); i += kChannels)
            image->rgba[i + 3] = mask->bytes[i] == 0 ? 255 : 0;
        return image;
    }
    opaque_where_not_black(*image);
    return image;
}

std::expected<RgbaImage, ImagingError> drawn_icon_pixels(BgraView drawn)
{
    auto image = rgba_from_bgra(drawn);
    if (image)
        opaque_where_not_black(*image);
    return image;
}

std::expected<std::string, ImagingError> icon_png_data_url(const RgbaImage& icon)
{
    if (icon.width == kIconSize && icon.height == kIconSize)
        return png_data_url_of(icon);
    auto const resampled = resample_lanczos3(icon, kIconSize, kIconSize);
    if (!resampled)
        return std::unexpected(resampled.error());
    return png_data_url_of(*resampled);
}

} // namespace nimbradock::imaging
