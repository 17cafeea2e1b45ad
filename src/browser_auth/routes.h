#pragma once
// The three routes of the sign-in server and the answer to everything else.

#include <cstdint>
#include <optional>
#include <string_view>

#include "browser_auth/session_cookie.h"
#include "browser_auth/sign_in_payloads.h"
#include "net/request_reader.h"
#include "net/response.h"

namespace nimbradock::browser_auth {

// What a request is checked against.
struct AttemptIdentity {
    std::string_view state; // the attempt's state value, which only the page and the dock know
    std::string_view page; // the sign-in page as served
    std::string_view content_security_policy; // sent with the page
    std::uint16_t port = 0; // the port both listeners share
    SessionCookie* session = nullptr; // handed out with the first page, required afterwards
    std::string_view launch_code; // the one-time code of the address the browser is sent to
    bool launch_code_fresh = false; // whether the code may still be exchanged for the cookie
};

struct RouteOutcome {
    net::HttpResponse response;
    // Set when the request ends the attempt: the message goes to the waiter and the server stops.
    std::optional<SignInMessage> message;
};

// Before any route: a Host header that does not name this server, or an Origin header that
// names another origin, gets 403.
// GET / or /index.html with the attempt's launch code in the query ("?code="): the page, and
// with the first such request, while the code is fresh, the session cookie; later page loads
// must carry the cookie. Otherwise 403. The state is only ever in the page served.
// POST /callback and POST /cancel: the page's answers, each only with the session cookie (403
// without it); the callback also only as application/json (415 otherwise).
// Anything else: 404.
RouteOutcome route_request(const net::HttpRequest& request, const AttemptIdentity& attempt);

} // namespace nimbradock::browser_auth
