#pragma once
// The attempt's session. The address the browser is sent to travels on a command line (the
// opener's, the browser's), where every user of the machine may read it, so it carries only a
// one-time launch code; the first page load that shows the code, while it is fresh, gets this
// value as an HttpOnly, SameSite=Strict cookie of the loopback origin, together with the page and
// the state in it. Only requests that carry the cookie back, and the state in their body, may
// answer for the attempt; the code is spent.

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbradock::browser_auth {

inline constexpr std::string_view kSessionCookieName = "nimbradock_sign_in";

class SessionCookie {
public:
    explicit SessionCookie(std::string value)
        : m_value(std::move(value))
    {
    }

    // True for the first caller only: that page load hands the cookie out; later loads must
    // carry it.
    bool hand_out() noexcept { return !m_handed_out.exchange(true); }

    // True once the cookie was handed out and one of the request's Cookie headers carries it.
    bool carried_by(const std::vector<std::string>& cookie_headers) const;

    // The value of the Set-Cookie header: no Domain, so only this host gets it back, and it
    // lasts no longer than the attempt.
    std::string set_cookie_header() const;

private:
    std::string m_value;
    std::atomic<bool> m_handed_out { false };
};

} // namespace nimbradock::browser_auth
