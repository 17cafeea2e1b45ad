#pragma once
// The server's answers: a status, a content type and a body, always closing the connection.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbradock::browser_auth {

struct HttpResponse {
    std::string_view status; // "200 OK"
    std::string_view content_type; // "application/json"
    std::string body;
    // Further header lines, after the fixed ones (the page's policy and cookie). Names and
    // values are our own and never carry CR or LF.
    std::vector<std::pair<std::string_view, std::string>> headers;
};

// The bytes on the wire: status line, Content-Type, Content-Length, Cache-Control: no-store,
// Connection: close, the further headers, an empty line, the body.
std::string serialize_response(const HttpResponse& response);

} // namespace nimbradock::browser_auth
