#pragma once
// Comparing secrets without telling a guesser, through the time taken, how much was right.

#include <string_view>

namespace nimbradock::net {

// True when both texts are equal. The time depends on the lengths only, which are not secret.
bool equal_in_constant_time(std::string_view a, std::string_view b) noexcept;

} // namespace nimbradock::net
