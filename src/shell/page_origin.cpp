#include "shell/page_origin.h"

namespace nimbradock::shell {

std::string page_url(std::string_view asset_path)
{
    return std::string(kPageOrigin) + "/" + std::string(asset_path);
}

bool is_page_origin(std::string_view uri)
{
    if (!uri.starts_with(kPageOrigin))
        return false;
    std::string_view rest = uri.substr(kPageOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<SchemeAddress> parse_scheme_address(std::string_view uri)
{
    const std::string prefix = std::string(kPageScheme) + "://";
    if (!uri.starts_with(prefix))
        return std::nullopt;
    uri.remove_prefix(prefix.size());
    uri = uri.substr(0, uri.find_first_of("?#"));
    std::size_t slash = uri.find('/');
    std::string_view host = uri.substr(0, slash);
    if (host.empty() || host.find_first_of("@:") != std::string_view::npos)
        return std::nullopt;
    std::string_view path = slash == std::string_view::npos ? std::string_view("/") : uri.substr(slash);
    return SchemeAddress { .host = std::string(host), .path = std::string(path) };
}

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

std::optional<std::string> asset_path_for(std::string_view request_path)
{
    if (request_path.starts_with('/'))
        request_path.remove_prefix(1);
    if (request_path.empty())
        return std::string("index.html");
    auto path = percent_decode(request_path);
    if (!path || path->find('\0') != std::string::npos)
        return std::nullopt;
    std::string_view rest = *path;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return path;
}

} // namespace nimbradock::shell
