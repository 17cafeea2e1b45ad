#pragma once
// The three routes of the sign-in server and the answer to everything else.

#include <cstdint>
#include <optional>
#include <string_view>

#include "browser_auth/http_request.h"
#include "browser_auth/http_response.h"
#include "browser_auth/sign_in_payloads.h"

namespace nimbradock::browser_auth {

// What a request is checked against.
struct AttemptIdentity {
    std::string_view state; // the attempt's state value
    std::string_view page; // the sign-in page as served
    std::uint16_t port = 0; // the port both listeners share
};

struct RouteOutcome {
    HttpResponse response;
    // Set when the request ends the attempt: the message goes to the waiter and the server stops.
    std::optional<SignInMessage> message;
};

// GET / or /index.html: the page. POST /callback and POST /cancel: the page's answers.
// Anything else: 404. A Host header that does not name this server: 403 before any of these.
RouteOutcome route_request(const HttpRequest& request, const AttemptIdentity& attempt);

} // namespace nimbradock::browser_auth
