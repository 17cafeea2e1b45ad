#pragma once
// Bytes from the operating system's cryptographically secure random source.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace nimbradock::os::io {

// Fills every byte of the buffer, or answers the system's error text.
std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer);

// `bytes` random bytes as lower-case hexadecimal (names no one can guess).
std::expected<std::string, std::string> random_hex_text(std::size_t bytes);

} // namespace nimbradock::os::io
