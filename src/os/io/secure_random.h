#pragma once
// Bytes from the operating system's cryptographically secure random source.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace nimbradock::os::io {

// Fills every byte of the buffer, or answers the system's error text.
std::expected<void, std::string> fill_secure_random(std::span<std::byte> buffer);

} // namespace nimbradock::os::io
