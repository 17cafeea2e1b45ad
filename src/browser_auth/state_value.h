#pragma once
// The per-attempt state value that ties the page's answer to the attempt that opened it.

#include <array>
#include <cstddef>
#include <expected>
#include <string>

namespace nimbradock::browser_auth {

inline constexpr std::size_t kStateBytes = 16; // 32 hexadecimal digits

// 32 lower-case hexadecimal digits from the system's secure random source, so that no other
// page in the browser can guess it; the system's error text if that source fails.
std::expected<std::string, std::string> make_state_value();

std::string format_state_value(const std::array<std::byte, kStateBytes>& bytes);

} // namespace nimbradock::browser_auth
