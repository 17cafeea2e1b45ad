#include "net/host_check.h"

#include <algorithm>
#include <array>

namespace nimbradock::net {
namespace {

constexpr std::array<std::string_view, 3> kOwnNames = { "localhost", "127.0.0.1", "[::1]" };

char ascii_lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "localhost:PORT", "127.0.0.1:PORT" or "[::1]:PORT" exactly.
bool is_own_authority(std::string_view authority, std::uint16_t port)
{
    std::string suffix(1, ':');
    suffix.append(std::to_string(port));
    if (!authority.ends_with(suffix))
        return false;
    const std::string_view name = authority.substr(0, authority.size() - suffix.size());
    return std::ranges::find(kOwnNames, name) != kOwnNames.end();
}

} // namespace

bool names_own_server(const std::vector<std::string>& host_values, std::uint16_t port)
{
    if (host_values.size() != 1)
        return false;
    // Host names are compared without regard to letter case.
    std::string host = host_values.front();
    std::ranges::transform(host, host.begin(), ascii_lower);
    return is_own_authority(host, port);
}

bool is_own_origin(std::string_view origin, std::uint16_t port)
{
    constexpr std::string_view kScheme = "http://";
    return origin.starts_with(kScheme) && is_own_authority(origin.substr(kScheme.size()), port);
}

bool has_no_foreign_origin(const std::vector<std::string>& origin_values, std::uint16_t port)
{
    return std::ranges::all_of(
        origin_values, [port](const std::string& origin) { return is_own_origin(origin, port); });
}

} // namespace nimbradock::net
