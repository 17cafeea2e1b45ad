#pragma once
// The head of an HTTP/1.1 request: the request line and the header fields, names in lower case,
// values trimmed. One reading serves both loopback servers: the sign-in server takes what a
// browser may send loosely, the page server also asks for the strict form.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbradock::net {

struct RequestHead {
    std::string method;
    std::string target; // as sent: path and query
    std::vector<std::pair<std::string, std::string>> fields; // name in ASCII lower case, value trimmed
    // The head is in the strict form: "METHOD SP TARGET SP HTTP/1.x" with a token method, every
    // line ended by CR LF, every field "token: value" with no control character but the tab.
    bool well_formed = false;

    // The target up to its query.
    std::string_view path() const;
    // Every value of the field `name` (lower case), in order.
    std::vector<std::string> values(std::string_view name) const;
    // The value when the field is there exactly once.
    std::optional<std::string> single_value(std::string_view name) const;
};

// Parses the bytes before the empty line. Ill-formed UTF-8 is replaced by U+FFFD; lines end at
// LF with a trailing CR removed; the request line splits at Unicode white space into the method
// and the target; a field line without ":" is skipped; names and values are trimmed of Unicode
// white space. Nothing when the request line has fewer than two words.
std::optional<RequestHead> parse_request_head(std::string_view head_bytes);

// The body's length by Content-Length: a decimal count with an optional leading "+"; a value
// that does not parse is ignored, a later valid one replaces an earlier one; capped at `cap`.
// 0 without a valid field.
std::size_t content_length(const RequestHead& head, std::size_t cap);

// The value of the first `name` field of the target's query ("?a=1&state=x"), as sent (no
// decoding, a fragment cut off); nothing when the query has no such field.
std::optional<std::string_view> query_value(std::string_view target, std::string_view name);

// True when the comma-separated list `value` holds `token`, letter case aside ("keep-alive,
// Upgrade" holds "upgrade").
bool has_token(std::string_view value, std::string_view token);

// True when the only Content-Type value names application/json; parameters such as a charset
// may follow it.
bool is_json_content_type(const std::vector<std::string>& content_type_values);

} // namespace nimbradock::net
