#pragma once
// Bytes from the operating system's cryptographically secure random source.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace nimbradock::os::io {

// Fills every byte of the buffer, or answers the system's error text.
std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer);

// `byte_count` bytes from that source as 2 * byte_count lower-case hexadecimal digits: a secret
// for a URL, a cookie or a script that nobody else can guess.
std::expected<std::string, std::string> secure_random_hex(std::size_t byte_count);

// Each byte as two lower-case hexadecimal digits.
std::string hex_text(std::span<const std::byte> bytes);

} // namespace nimbradock::os::io
