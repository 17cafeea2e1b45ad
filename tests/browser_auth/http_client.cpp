#include "http_client.h"

#include <array>

namespace nimbradock::browser_auth::testing {

using os::io::ReceiveResult;

std::string read_until_closed(os::io::TcpStream& stream, std::chrono::milliseconds timeout)
{
    stream.set_receive_timeout(timeout);
    std::string answer;
    std::array<char, 4096> chunk {};
    for (;;) {
        const ReceiveResult result = stream.receive(chunk);
        if (result.kind != ReceiveResult::Kind::Data)
            return answer;
        answer.append(chunk.data(), result.size);
    }
}

std::optional<std::string> http_exchange(std::uint16_t port, std::string_view request, os::io::LoopbackAddress address)
{
    auto stream = os::io::TcpStream::connect(address, port);
    if (!stream)
        return std::nullopt;
    stream->send_all(request);
    return read_until_closed(*stream, std::chrono::seconds(10));
}

ParsedAnswer parse_answer(std::string_view answer)
{
    ParsedAnswer parsed;
    const std::size_t head_end = answer.find("\r\n\r\n");
    if (!answer.starts_with("HTTP/1.1 ") || head_end == std::string_view::npos)
        return parsed;
    const std::string_view head = answer.substr(0, head_end);
    const std::size_t status_end = head.find("\r\n");
    parsed.status_line = std::string(head.substr(0, status_end));
    std::string_view lines = status_end == std::string_view::npos ? std::string_view {} : head.substr(status_end + 2);
    while (!lines.empty()) {
        const std::size_t end = lines.find("\r\n");
        const std::string_view line = lines.substr(0, end);
        const std::size_t colon = line.find(": ");
        if (colon != std::string_view::npos)
            parsed.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        lines = end == std::string_view::npos ? std::string_view {} : lines.substr(end + 2);
    }
    parsed.content_type = parsed.header("Content-Type");
    parsed.body = std::string(answer.substr(head_end + 4));
    return parsed;
}

std::string ParsedAnswer::header(std::string_view name) const
{
    for (const auto& [header_name, value] : headers) {
        if (header_name == name)
            return value;
    }
    return {};
}

std::string request(std::string_view method, std::string_view target, std::uint16_t port,
    std::optional<std::string_view> body, std::string_view more_headers)
{
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    text += "Host: localhost:" + std::to_string(port) + "\r\n";
    text += more_headers;
    if (body) {
        text += "Content-Type: application/json\r\n";
        text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    }
    text += "\r\n";
    if (body)
        text += *body;
    return text;
}

} // namespace nimbradock::browser_auth::testing
