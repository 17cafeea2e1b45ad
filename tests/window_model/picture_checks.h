#pragma once
// Opens the data URLs capture hands out with independent decoders, so tests look at the
// pictures themselves.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "decoders.h"
#include "imaging/base64.h"
#include "imaging/data_url.h"

namespace nimbradock::testing {

inline std::optional<std::vector<std::uint8_t>> data_url_bytes(const std::string& url, std::string_view prefix)
{
    if (!url.starts_with(prefix)) {
        ADD_FAILURE() << "not a " << prefix << " URL: " << url.substr(0, 40);
        return std::nullopt;
    }
    auto bytes = imaging::base64_decode(std::string_view(url).substr(prefix.size()));
    if (!bytes) {
        ADD_FAILURE() << "the Base64 does not decode";
        return std::nullopt;
    }
    return std::move(*bytes);
}

inline std::optional<imaging::testing::DecodedJpeg> decode_thumbnail(const std::string& url)
{
    auto bytes = data_url_bytes(url, imaging::kJpegDataUrlPrefix);
    if (!bytes)
        return std::nullopt;
    auto jpeg = imaging::testing::decode_jpeg(*bytes);
    if (!jpeg) {
        ADD_FAILURE() << jpeg.error();
        return std::nullopt;
    }
    return std::move(*jpeg);
}

inline std::optional<imaging::testing::DecodedPng> decode_icon(const std::string& url)
{
    auto bytes = data_url_bytes(url, imaging::kPngDataUrlPrefix);
    if (!bytes)
        return std::nullopt;
    auto png = imaging::testing::decode_png(*bytes);
    if (!png) {
        ADD_FAILURE() << png.error();
        return std::nullopt;
    }
    return std::move(*png);
}

} // namespace nimbradock::testing
