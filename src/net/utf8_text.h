#pragma once
// The few Unicode text rules the request reader needs: lossy UTF-8 decoding and white space.

#include <string>
#include <string_view>
#include <vector>

namespace nimbradock::net {

// Valid UTF-8 with every ill-formed sequence replaced by U+FFFD, one per maximal invalid part.
std::string to_valid_utf8(std::string_view bytes);

// Splits valid UTF-8 text at runs of Unicode white space, dropping empty words.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// Removes leading and trailing Unicode white space from valid UTF-8 text.
std::string_view trim_white_space(std::string_view text);

} // namespace nimbradock::net
