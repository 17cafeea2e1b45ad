#pragma once
// Image data URLs: the view uses them directly as image sources, so they are always
// complete: the media type prefix followed by the padded Base64 of the whole file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nimbradock::imaging {

inline constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
inline constexpr std::string_view kJpegDataUrlPrefix = "data:image/jpeg;base64,";

std::string data_url(std::string_view prefix, std::span<const std::uint8_t> file);
std::string png_data_url(std::span<const std::uint8_t> png_file);
std::string jpeg_data_url(std::span<const std::uint8_t> jpeg_file);

} // namespace nimbradock::imaging
