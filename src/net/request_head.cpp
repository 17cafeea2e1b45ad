#include "net/request_head.h"

#include <algorithm>
#include <charconv>

#include "net/utf8_text.h"

namespace nimbradock::net {
namespace {

char ascii_lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string to_lower_ascii(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), ascii_lower);
    return lower;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept
{
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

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

// A lone CR or LF in a value would hide a field from one reader and show it to another.
bool is_control_char(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

bool is_visible_ascii(char c)
{
    return c > 0x20 && c < 0x7f;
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

bool is_strict_request_line(std::string_view line)
{
    const std::size_t first_space = line.find(' ');
    if (first_space == 0 || first_space == std::string_view::npos)
        return false;
    const std::size_t second_space = line.find(' ', first_space + 1);
    if (second_space == std::string_view::npos || second_space == first_space + 1)
        return false;
    const std::string_view method = line.substr(0, first_space);
    const std::string_view target = line.substr(first_space + 1, second_space - first_space - 1);
    const std::string_view version = line.substr(second_space + 1);
    return std::ranges::all_of(method, is_token_char) && std::ranges::all_of(target, is_visible_ascii)
        && version.starts_with("HTTP/1.") && std::ranges::all_of(version, is_visible_ascii);
}

// The strict form, judged on the bytes as sent.
bool is_strict_head(std::string_view head)
{
    std::size_t line_end = head.find("\r\n");
    if (!is_strict_request_line(head.substr(0, line_end)))
        return false;
    while (line_end != std::string_view::npos) {
        head.remove_prefix(line_end + 2);
        line_end = head.find("\r\n");
        const std::string_view line = head.substr(0, line_end);
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return false;
        if (!std::ranges::all_of(line.substr(0, colon), is_token_char)
            || std::ranges::any_of(line.substr(colon + 1), is_control_char))
            return false;
    }
    return true;
}

} // namespace

std::string_view RequestHead::path() const
{
    const std::string_view all = target;
    return all.substr(0, all.find('?'));
}

std::vector<std::string> RequestHead::values(std::string_view name) const
{
    std::vector<std::string> found;
    for (const auto& [field, value] : fields) {
        if (field == name)
            found.push_back(value);
    }
    return found;
}

std::optional<std::string> RequestHead::single_value(std::string_view name) const
{
    auto found = values(name);
    if (found.size() != 1)
        return std::nullopt;
    return std::move(found.front());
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
    head.well_formed = is_strict_head(head_bytes);
    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        const std::size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos)
            continue;
        head.fields.emplace_back(to_lower_ascii(trim_white_space(lines[i].substr(0, colon))),
            std::string(trim_white_space(lines[i].substr(colon + 1))));
    }
    return head;
}

std::size_t content_length(const RequestHead& head, std::size_t cap)
{
    std::size_t length = 0;
    for (const auto& [name, value] : head.fields) {
        if (name != "content-length")
            continue;
        if (const auto parsed = parse_length(value))
            length = std::min(*parsed, cap);
    }
    return length;
}

std::optional<std::string_view> query_value(std::string_view target, std::string_view name)
{
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    std::string_view query = target.substr(question + 1);
    query = query.substr(0, query.find('#'));
    for (;;) {
        const std::size_t amp = query.find('&');
        const std::string_view field = query.substr(0, amp);
        const std::size_t equals = field.find('=');
        if (field.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view {} : field.substr(equals + 1);
        if (amp == std::string_view::npos)
            return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

bool has_token(std::string_view value, std::string_view token)
{
    for (;;) {
        const std::size_t comma = value.find(',');
        if (equals_ignoring_ascii_case(trim_blanks(value.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            return false;
        value.remove_prefix(comma + 1);
    }
}

bool is_json_content_type(const std::vector<std::string>& content_type_values)
{
    if (content_type_values.size() != 1)
        return false;
    const std::string_view value = content_type_values.front();
    return equals_ignoring_ascii_case(trim_white_space(value.substr(0, value.find(';'))), "application/json");
}

} // namespace nimbradock::net
