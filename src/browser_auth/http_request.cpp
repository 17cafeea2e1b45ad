#include "browser_auth/http_request.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "browser_auth/utf8_text.h"

namespace nimbradock::browser_auth {
namespace {

using os::io::ReceiveResult;

constexpr std::string_view kEmptyLine = "\r\n\r\n";

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A decimal count with an optional leading "+"; nothing when it does not parse or overflows.
std::optional<std::size_t> parse_length(std::string_view value) noexcept
{
    if (value.starts_with('+'))
        value.remove_prefix(1);
    if (value.empty())
        return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc {} || end != value.data() + value.size())
        return std::nullopt;
    return length;
}

std::vector<std::string_view> head_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Receives one chunk of at most `limit` bytes onto the end of `buffer`; repeats a receive that
// would block. Answers false when the connection ended, failed or timed out.
bool receive_more(ByteSource& source, std::string& buffer, std::size_t limit)
{
    std::array<char, kReceiveChunk> chunk {};
    const std::size_t wanted = std::min(limit, chunk.size());
    for (;;) {
        const ReceiveResult result = source.receive(std::span<char>(chunk.data(), wanted));
        if (result.kind == ReceiveResult::Kind::WouldBlock)
            continue;
        if (result.kind != ReceiveResult::Kind::Data)
            return false;
        buffer.append(chunk.data(), std::min(result.size, wanted));
        return true;
    }
}

} // namespace

std::optional<std::string_view> query_value(std::string_view target, std::string_view name)
{
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view field = query.substr(0, end);
        const std::size_t equals = field.find('=');
        if (field.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view {} : field.substr(equals + 1);
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

bool is_json_content_type(const std::vector<std::string>& content_type_values)
{
    if (content_type_values.size() != 1)
        return false;
    const std::string_view value = content_type_values.front();
    return equals_ignoring_ascii_case(trim_white_space(value.substr(0, value.find(';'))), "application/json");
}

std::optional<RequestHead> parse_request_head(std::string_view head_bytes)
{
    const std::string text = to_valid_utf8(head_bytes);
    const std::vector<std::string_view> lines = head_lines(text);
    if (lines.empty())
        return std::nullopt;

    const std::vector<std::string_view> words = split_at_white_space(lines.front());
    if (words.size() < 2)
        return std::nullopt;
    RequestHead head;
    head.method = std::string(words[0]);
    head.target = std::string(words[1]);
    head.path = head.target.substr(0, head.target.find('?'));

    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        const std::size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trim_white_space(lines[i].substr(0, colon));
        const std::string_view value = trim_white_space(lines[i].substr(colon + 1));
        if (equals_ignoring_ascii_case(name, "content-length")) {
            if (const auto length = parse_length(value))
                head.content_length = std::min(*length, kRequestBodyLimit);
        } else if (equals_ignoring_ascii_case(name, "host")) {
            head.host_values.emplace_back(value);
        } else if (equals_ignoring_ascii_case(name, "origin")) {
            head.origin_values.emplace_back(value);
        } else if (equals_ignoring_ascii_case(name, "cookie")) {
            head.cookie_values.emplace_back(value);
        } else if (equals_ignoring_ascii_case(name, "content-type")) {
            head.content_type_values.emplace_back(value);
        }
    }
    return head;
}

std::optional<HttpRequest> read_request(ByteSource& source)
{
    std::string buffer;
    std::size_t head_end = std::string::npos;
    for (;;) {
        // Only the last few bytes of the previous chunk can begin the empty line.
        const std::size_t search_from = buffer.size() > kReceiveChunk + 3 ? buffer.size() - kReceiveChunk - 3 : 0;
        head_end = buffer.find(kEmptyLine, search_from);
        if (head_end != std::string::npos)
            break;
        if (buffer.size() >= kRequestHeadLimit)
            return std::nullopt;
        if (!receive_more(source, buffer, kRequestHeadLimit - buffer.size()))
            return std::nullopt;
    }

    auto head = parse_request_head(std::string_view(buffer).substr(0, head_end));
    if (!head)
        return std::nullopt;

    std::string body = buffer.substr(head_end + kEmptyLine.size());
    while (body.size() < head->content_length) {
        if (!receive_more(source, body, head->content_length - body.size()))
            break;
    }
    if (body.size() > head->content_length)
        body.resize(head->content_length);
    return HttpRequest { std::move(*head), to_valid_utf8(body) };
}

} // namespace nimbradock::browser_auth
