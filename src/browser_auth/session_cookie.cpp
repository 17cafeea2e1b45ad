#include "browser_auth/session_cookie.h"

#include "browser_auth/attempt.h"
#include "net/constant_time.h"

namespace nimbradock::browser_auth {
namespace {

std::string_view trim_spaces(std::string_view text) noexcept
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool SessionCookie::carried_by(const std::vector<std::string>& cookie_headers) const
{
    if (!m_handed_out.load())
        return false;
    bool carried = false;
    // "name=value" pairs separated by ";". Cookies do not keep to a port, so a program on
    // another port of this host may have set one of the same name: one matching value is enough.
    for (const std::string& header : cookie_headers) {
        std::string_view rest = header;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view pair = trim_spaces(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 1);
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos || trim_spaces(pair.substr(0, equals)) != kSessionCookieName)
                continue;
            carried = net::equal_in_constant_time(trim_spaces(pair.substr(equals + 1)), m_value) || carried;
        }
    }
    return carried;
}

std::string SessionCookie::set_cookie_header() const
{
    return std::string(kSessionCookieName) + "=" + m_value
        + "; Path=/; Max-Age=" + std::to_string(kAttemptLifetime.count()) + "; HttpOnly; SameSite=Strict";
}

} // namespace nimbradock::browser_auth
