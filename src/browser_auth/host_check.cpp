#include "browser_auth/host_check.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace nimbradock::browser_auth {
namespace {

char ascii_lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "localhost:PORT", "127.0.0.1:PORT" or "[::1]:PORT", letter case aside.
bool is_own_authority(std::string authority, std::uint16_t port)
{
    std::ranges::transform(authority, authority.begin(), ascii_lower);
    std::string suffix(1, ':');
    suffix.append(std::to_string(port));
    if (!authority.ends_with(suffix))
        return false;
    const std::string_view name = std::string_view(authority).substr(0, authority.size() - suffix.size());
    constexpr std::array<std::string_view, 3> kOwnNames = { "localhost", "127.0.0.1", "[::1]" };
    return std::ranges::find(kOwnNames, name) != kOwnNames.end();
}

} // namespace

bool names_own_server(const std::vector<std::string>& host_values, std::uint16_t port)
{
    return host_values.size() == 1 && is_own_authority(host_values.front(), port);
}

bool has_no_foreign_origin(const std::vector<std::string>& origin_values, std::uint16_t port)
{
    return std::ranges::all_of(origin_values, [port](const std::string& origin) {
        constexpr std::string_view kScheme = "http://";
        return origin.starts_with(kScheme) && is_own_authority(origin.substr(kScheme.size()), port);
    });
}

} // namespace nimbradock::browser_auth
