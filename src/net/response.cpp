#include "net/response.h"

namespace nimbradock::net {

std::string_view status_text(int status) noexcept
{
    switch (status) {
    case 200:
        return "200 OK";
    case 400:
        return "400 Bad Request";
    case 403:
        return "403 Forbidden";
    case 404:
        return "404 Not Found";
    case 405:
        return "405 Method Not Allowed";
    case 415:
        return "415 Unsupported Media Type";
    case 426:
        return "426 Upgrade Required";
    case 431:
        return "431 Request Header Fields Too Large";
    default:
        return "500 Internal Server Error";
    }
}

std::string serialize_response(const HttpResponse& response)
{
    std::size_t size = 160 + response.body.size();
    for (const auto& [name, value] : response.headers)
        size += name.size() + value.size() + 4;
    std::string bytes;
    bytes.reserve(size);
    bytes.append("HTTP/1.1 ").append(status_text(response.status)).append("\r\n");
    bytes.append("Content-Type: ").append(response.content_type).append("\r\n");
    bytes.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
    bytes.append("Cache-Control: no-store\r\n");
    bytes.append("Connection: close\r\n");
    for (const auto& [name, value] : response.headers)
        bytes.append(name).append(": ").append(value).append("\r\n");
    bytes.append("\r\n");
    if (response.with_body)
        bytes.append(response.body);
    return bytes;
}

HttpResponse text_response(int status, std::string_view text)
{
    return HttpResponse { .status = status,
        .content_type = "text/plain; charset=utf-8",
        .body = std::string(text) + "\n",
        .headers = {},
        .with_body = true };
}

} // namespace nimbradock::net
