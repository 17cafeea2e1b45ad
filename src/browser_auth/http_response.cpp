#include "browser_auth/http_response.h"

namespace nimbradock::browser_auth {

std::string serialize_response(const HttpResponse& response)
{
    std::size_t size = 160 + response.body.size();
    for (const auto& [name, value] : response.headers)
        size += name.size() + value.size() + 4;
    std::string bytes;
    bytes.reserve(size);
    bytes.append("HTTP/1.1 ").append(response.status).append("\r\n");
    bytes.append("Content-Type: ").append(response.content_type).append("\r\n");
    bytes.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
    bytes.append("Cache-Control: no-store\r\n");
    bytes.append("Connection: close\r\n");
    for (const auto& [name, value] : response.headers)
        bytes.append(name).append(": ").append(value).append("\r\n");
    bytes.append("\r\n");
    bytes.append(response.body);
    return bytes;
}

} // namespace nimbradock::browser_auth
