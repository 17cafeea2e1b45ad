#include "shell/serve/http_head.h"

#include <algorithm>

#include "text/unicode.h"

namespace nimbradock::shell::serve {
namespace {

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool is_token_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Field values hold no control characters but the tab; a lone CR or LF would hide a field.
bool is_control_char(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

} // namespace

std::string_view HttpHead::path() const
{
    const std::string_view all = target;
    return all.substr(0, all.find('?'));
}

std::vector<std::string> HttpHead::values(std::string_view name) const
{
    std::vector<std::string> found;
    for (const auto& [field, value] : fields) {
        if (field == name)
            found.push_back(value);
    }
    return found;
}

std::optional<std::string> HttpHead::single_value(std::string_view name) const
{
    auto found = values(name);
    if (found.size() != 1)
        return std::nullopt;
    return std::move(found.front());
}

std::optional<HttpHead> parse_http_head(std::string_view head)
{
    HttpHead parsed;
    std::size_t line_end = head.find("\r\n");
    const std::string_view request_line = head.substr(0, line_end);
    const std::size_t first_space = request_line.find(' ');
    const std::size_t second_space = request_line.find(' ', first_space + 1);
    if (first_space == 0 || first_space == std::string_view::npos || second_space == std::string_view::npos
        || second_space == first_space + 1)
        return std::nullopt;
    parsed.method = request_line.substr(0, first_space);
    parsed.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    if (!request_line.substr(second_space + 1).starts_with("HTTP/1.")
        || !std::ranges::all_of(parsed.method, is_token_char))
        return std::nullopt;

    while (line_end != std::string_view::npos) {
        head.remove_prefix(line_end + 2);
        line_end = head.find("\r\n");
        const std::string_view line = head.substr(0, line_end);
        if (line.empty())
            continue;
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trim_blanks(line.substr(colon + 1));
        if (!std::ranges::all_of(name, is_token_char) || std::ranges::any_of(value, is_control_char))
            return std::nullopt;
        parsed.fields.emplace_back(text::to_lower_ascii(name), std::string(value));
    }
    return parsed;
}

std::optional<std::string_view> query_field(std::string_view target, std::string_view name)
{
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    std::string_view query = target.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view field = query.substr(0, amp);
        const std::size_t equals = field.find('=');
        if (field.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        if (amp == std::string_view::npos)
            return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

bool has_token(std::string_view value, std::string_view token)
{
    const std::string wanted = text::to_lower_ascii(token);
    while (true) {
        const std::size_t comma = value.find(',');
        if (text::to_lower_ascii(trim_blanks(value.substr(0, comma))) == wanted)
            return true;
        if (comma == std::string_view::npos)
            return false;
        value.remove_prefix(comma + 1);
    }
}

} // namespace nimbradock::shell::serve
