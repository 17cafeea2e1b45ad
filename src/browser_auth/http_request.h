#pragma once
// Reading one HTTP/1.1 request from a connection, just as far as the sign-in server needs:
// the request line, Content-Length, Host, Origin, Cookie, Content-Type and a bounded body.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/io/receive_result.h"

namespace nimbradock::browser_auth {

inline constexpr std::size_t kRequestHeadLimit = 65536; // bytes before the empty line
inline constexpr std::size_t kRequestBodyLimit = 65536; // bytes after it
inline constexpr std::size_t kReceiveChunk = 2048;

// What the request line and headers say.
struct RequestHead {
    std::string method;
    std::string target;
    std::string path; // the target up to its first "?"
    std::size_t content_length = 0; // capped at kRequestBodyLimit; 0 without a valid header
    std::vector<std::string> host_values; // every Host header, trimmed, in order
    std::vector<std::string> origin_values; // every Origin header, trimmed, in order
    std::vector<std::string> cookie_values; // every Cookie header, trimmed, in order
    std::vector<std::string> content_type_values; // every Content-Type header, trimmed, in order
};

struct HttpRequest {
    RequestHead head;
    std::string body; // valid UTF-8, at most head.content_length bytes before decoding
};

// Where the reader takes its bytes from: a socket in the server, a script in tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual os::io::ReceiveResult receive(std::span<char> buffer) = 0;
};

// The value of the first `name` field of the target's query ("?a=1&state=x"), as sent; nothing
// when the query has no such field.
std::optional<std::string_view> query_value(std::string_view target, std::string_view name);

// True when the only Content-Type header names application/json; parameters such as a charset
// may follow it.
bool is_json_content_type(const std::vector<std::string>& content_type_values);

// Parses the bytes before the empty line. Nothing when the request line has fewer than two words.
std::optional<RequestHead> parse_request_head(std::string_view head_bytes);

// Reads one request. Nothing when the head never completes: the connection ended, failed,
// timed out, or sent kRequestHeadLimit bytes without an empty line. A body cut short by the
// end of the connection is kept as far as it came.
std::optional<HttpRequest> read_request(ByteSource& source);

} // namespace nimbradock::browser_auth
