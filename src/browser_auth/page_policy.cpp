#include "browser_auth/page_policy.h"

#include "imaging/base64.h"

namespace nimbradock::browser_auth {
namespace {

bool is_label_character(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

bool is_plain_host_name(std::string_view name) noexcept
{
    constexpr std::size_t kNameLimit = 253;
    constexpr std::size_t kLabelLimit = 63;
    if (name.empty() || name.size() > kNameLimit)
        return false;
    std::size_t label = 0;
    for (const char c : name) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        if (!is_label_character(c) || ++label > kLabelLimit)
            return false;
    }
    return label > 0;
}

std::string content_security_policy(std::span<const Sha256Digest> inline_scripts, std::string_view auth_domain)
{
    std::string policy = "script-src";
    for (const Sha256Digest& digest : inline_scripts)
        policy.append(" 'sha256-").append(imaging::base64_encode(digest)).append("'");
    policy.append(" ").append(kProviderScriptOrigin).append("; connect-src 'self'");
    for (const std::string_view origin : kProviderApiOrigins)
        policy.append(" ").append(origin);
    policy.append("; frame-src ");
    if (is_plain_host_name(auth_domain))
        policy.append("https://").append(auth_domain);
    else
        policy.append("'none'");
    policy.append("; object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
    return policy;
}

} // namespace nimbradock::browser_auth
