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
    parsed.status_line = std::string(head.substr(0, head.find("\r\n")));
    constexpr std::string_view kTypeHeader = "\r\nContent-Type: ";
    if (const std::size_t at = head.find(kTypeHeader); at != std::string_view::npos) {
        const std::string_view rest = head.substr(at + kTypeHeader.size());
        parsed.content_type = std::string(rest.substr(0, rest.find("\r\n")));
    }
    parsed.body = std::string(answer.substr(head_end + 4));
    return parsed;
}

std::string request(
    std::string_view method, std::string_view target, std::uint16_t port, std::optional<std::string_view> body)
{
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    text += "Host: localhost:" + std::to_string(port) + "\r\n";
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
