#pragma once
// A server's answers: a status, a content type and a body, always closing the connection.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbradock::net {

struct HttpResponse {
    int status = 500; // 200, 403, ...
    std::string_view content_type; // "application/json"
    std::string body;
    // Further header lines, after the fixed ones. Names and values are our own and never carry
    // CR or LF.
    std::vector<std::pair<std::string_view, std::string>> headers;
    // False for the answer to HEAD: the same header lines, Content-Length included, and no body.
    bool with_body = true;
};

// The status line's text for a status this layer answers with: "404 Not Found"; any other is
// "500 Internal Server Error".
std::string_view status_text(int status) noexcept;

// The bytes on the wire: status line, Content-Type, Content-Length, Cache-Control: no-store,
// Connection: close, the further headers, an empty line, the body.
std::string serialize_response(const HttpResponse& response);

// A plain-text answer whose body is `text` and a line end.
HttpResponse text_response(int status, std::string_view text);

} // namespace nimbradock::net
