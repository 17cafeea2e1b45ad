#pragma once
// The head of an HTTP/1.1 request as the page server reads it: the request line and the header
// fields, names in lower case, values trimmed of blanks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbradock::shell::serve {

inline constexpr std::size_t kMaxHeadBytes = 16384; // up to the empty line

struct HttpHead {
    std::string method;
    std::string target; // as sent: path and query
    std::vector<std::pair<std::string, std::string>> fields;

    // The target up to its query.
    std::string_view path() const;
    // Every value of the field `name` (lower case), in order.
    std::vector<std::string> values(std::string_view name) const;
    // The value when the field is there exactly once.
    std::optional<std::string> single_value(std::string_view name) const;
};

// Parses the bytes before the empty line. Nothing when the request line is not
// "METHOD TARGET HTTP/1.x" or a field line has no name.
std::optional<HttpHead> parse_http_head(std::string_view head);

// The value of the first `name` field of the target's query, as sent (no decoding).
std::optional<std::string_view> query_field(std::string_view target, std::string_view name);

// True when the comma-separated list `value` holds `token`, letter case aside ("keep-alive,
// Upgrade" holds "upgrade").
bool has_token(std::string_view value, std::string_view token);

} // namespace nimbradock::shell::serve
