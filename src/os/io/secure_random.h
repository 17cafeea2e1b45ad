#pragma once
// Bytes from the operating system's cryptographically secure random source.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace nimbradock::os::io {

// Fills every byte of the buffer, or answers the system's error text.
std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer);

// `byte_count` bytes from that source as 2 * byte_count lower-case hexadecimal digits: a secret
// for a URL, a cookie or a script that nobody else can guess.
std::expected<std::string, std::string> secure_random_hex(std::size_t byte_count);

// Each byte as two lower-case hexadecimal digits.
std::string hex_text(std::span<const std::byte> bytes);

// True when both texts are equal. The time taken depends on the lengths only, so someone who
// guesses a secret learns nothing from it about how much of the guess was right.
bool equal_in_constant_time(std::string_view a, std::string_view b) noexcept;

} // namespace nimbradock::os::io
