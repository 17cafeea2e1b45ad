#include "imaging/data_url.h"

#include "imaging/base64.h"

namespace nimbradock::imaging {

std::string data_url(std::string_view prefix, std::span<const std::uint8_t> file)
{
    std::string url;
    url.reserve(prefix.size() + (file.size() + 2) / 3 * 4);
    url.append(prefix);
    url.append(base64_encode(file));
    return url;
}

std::string png_data_url(std::span<const std::uint8_t> png_file)
{
    return data_url(kPngDataUrlPrefix, png_file);
}

std::string jpeg_data_url(std::span<const std::uint8_t> jpeg_file)
{
    return data_url(kJpegDataUrlPrefix, jpeg_file);
}

} // namespace nimbradock::imaging
