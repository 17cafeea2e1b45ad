#pragma once
// Base64 of RFC 4648: the standard alphabet (A-Z a-z 0-9 + /) with = padding.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace nimbradock::imaging {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Strict: the length must be a multiple of 4, padding only at the end, no whitespace,
// and the unused bits before the padding must be zero, so every text has one meaning.
std::expected<std::vector<std::uint8_t>, ImagingError> base64_decode(std::string_view text);

} // namespace nimbradock::imaging
