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

} // namespace

bool names_own_server(const std::vector<std::string>& host_values, std::uint16_t port)
{
    if (host_values.size() != 1)
        return false;
    std::string host = host_values.front();
    std::ranges::transform(host, host.begin(), ascii_lower);
    std::string suffix(1, ':');
    suffix.append(std::to_string(port));
    if (!host.ends_with(suffix))
        return false;
    const std::string_view name = std::string_view(host).substr(0, host.size() - suffix.size());
    constexpr std::array<std::string_view, 3> kOwnNames = { "localhost", "127.0.0.1", "[::1]" };
    return std::ranges::find(kOwnNames, name) != kOwnNames.end();
}

} // namespace nimbradock::browser_auth
