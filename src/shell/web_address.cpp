#include "shell/web_address.h"

#include <algorithm>
#include <array>

#include "text/unicode.h"

namespace nimbradock::shell {
namespace {

bool has_blank_or_control(std::string_view url)
{
    return std::ranges::any_of(url, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

struct SplitAddress {
    std::string scheme; // lower case
    std::string_view rest; // after the colon
};

std::expected<SplitAddress, std::string> split_scheme(std::string_view url)
{
    if (has_blank_or_control(url))
        return std::unexpected(std::string("the address contains spaces or control characters"));
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return std::unexpected(std::string("the address has no scheme"));
    return SplitAddress { .scheme = text::to_lower_ascii(url.substr(0, colon)), .rest = url.substr(colon + 1) };
}

bool has_web_host(std::string_view rest)
{
    return rest.starts_with("//") && rest.size() > 2 && rest[2] != '/';
}

// "mailto:" followed by the recipients and, of the "?name=value&..." fields, subject and body only.
std::string mail_address_for_opener(std::string_view rest)
{
    constexpr std::array<std::string_view, 2> kKeptFields = { "subject", "body" };
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    std::string kept = "mailto:" + std::string(rest.substr(0, question));
    if (question == std::string_view::npos)
        return kept;
    std::string_view fields = rest.substr(question + 1);
    char separator = '?';
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
        const std::string name = text::to_lower_ascii(field.substr(0, field.find('=')));
        if (std::ranges::find(kKeptFields, name) == kKeptFields.end())
            continue;
        kept += separator;
        kept += field;
        separator = '&';
    }
    return kept;
}

} // namespace

std::expected<std::string, std::string> openable_url(std::string_view url)
{
    auto address = split_scheme(url);
    if (!address)
        return std::unexpected(address.error());
    if (address->scheme == "mailto") {
        std::string mail = mail_address_for_opener(address->rest);
        if (mail == "mailto:")
            return std::unexpected(std::string("the mail address is empty"));
        return mail;
    }
    if (address->scheme != "http" && address->scheme != "https")
        return std::unexpected("only http, https and mailto addresses are opened, not \"" + address->scheme + ":\"");
    if (!has_web_host(address->rest))
        return std::unexpected(std::string("the web address has no host"));
    return std::string(url);
}

std::string address_for_log(std::string_view uri)
{
    constexpr std::size_t kMaxLogged = 200;
    std::string shown(uri.substr(0, std::min(uri.find_first_of("?#"), kMaxLogged)));
    return shown.empty() ? std::string("(no page)") : shown;
}

bool is_https_address(std::string_view url)
{
    auto address = split_scheme(url);
    return address && address->scheme == "https" && has_web_host(address->rest);
}

} // namespace nimbradock::shell
