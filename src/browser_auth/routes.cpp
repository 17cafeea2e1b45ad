#include "browser_auth/routes.h"

#include <string>

#include "net/constant_time.h"
#include "net/host_check.h"

namespace nimbradock::browser_auth {
namespace {

using net::equal_in_constant_time;
using net::HttpRequest;
using net::HttpResponse;
using net::RequestHead;

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kRefused = R"({"ok":false})";

RouteOutcome json_answer(int status, std::string_view body)
{
    return { HttpResponse {
                 .status = status, .content_type = kJson, .body = std::string(body), .headers = {}, .with_body = true },
        std::nullopt };
}

RouteOutcome refused()
{
    return json_answer(403, kRefused);
}

RouteOutcome serve_page(const RequestHead& head, const AttemptIdentity& attempt)
{
    const auto code = net::query_value(head.target, "code");
    if (!code || !equal_in_constant_time(*code, attempt.launch_code))
        return refused();
    HttpResponse response { .status = 200,
        .content_type = "text/html; charset=utf-8",
        .body = std::string(attempt.page),
        .headers = {
            { "Content-Security-Policy", std::string(attempt.content_security_policy) },
            { "X-Frame-Options", "DENY" },
        },
        .with_body = true };
    // The code is spent by the first load; a reload of that browser carries the cookie instead.
    if (attempt.session->carried_by(head.values("cookie")))
        return { std::move(response), std::nullopt };
    if (!attempt.launch_code_fresh || !attempt.session->hand_out())
        return refused(); // a late code, or another client that read the address
    response.headers.emplace_back("Set-Cookie", attempt.session->set_cookie_header());
    return { std::move(response), std::nullopt };
}

RouteOutcome handle_callback(const HttpRequest& request, const AttemptIdentity& attempt)
{
    if (!attempt.session->carried_by(request.head.values("cookie")))
        return refused();
    // A form of another site can post text/plain without asking first; JSON it cannot.
    if (!net::is_json_content_type(request.head.values("content-type")))
        return json_answer(415, kRefused);
    auto payload = decode_callback_payload(request.body);
    if (!payload)
        return json_answer(400, R"({"ok":false,"error":"invalid_json"})");
    if (!equal_in_constant_time(payload->state, attempt.state))
        return json_answer(403, R"({"ok":false,"error":"state_mismatch"})");
    if (!payload->id_token && !payload->access_token) {
        return json_answer(400, R"({"ok":false,"error":"missing_token"})");
    }
    RouteOutcome outcome = json_answer(200, R"({"ok":true})");
    outcome.message = SignInMessage(std::move(*payload));
    return outcome;
}

RouteOutcome handle_cancel(const HttpRequest& request, const AttemptIdentity& attempt)
{
    if (!attempt.session->carried_by(request.head.values("cookie")))
        return refused();
    const auto payload = decode_cancel_payload(request.body);
    if (!payload || !equal_in_constant_time(payload->state, attempt.state))
        return json_answer(400, kRefused);
    RouteOutcome outcome = json_answer(200, R"({"ok":true})");
    outcome.message = SignInMessage(std::string(kCancelledText));
    return outcome;
}

} // namespace

RouteOutcome route_request(const HttpRequest& request, const AttemptIdentity& attempt)
{
    const RequestHead& head = request.head;
    if (!net::names_own_server(head.values("host"), attempt.port)
        || !net::has_no_foreign_origin(head.values("origin"), attempt.port))
        return refused();
    if (head.method == "GET" && (head.path() == "/" || head.path() == "/index.html"))
        return serve_page(head, attempt);
    if (head.method == "POST" && head.path() == "/callback")
        return handle_callback(request, attempt);
    if (head.method == "POST" && head.path() == "/cancel")
        return handle_cancel(request, attempt);
    return { HttpResponse { .status = 404,
                 .content_type = "text/plain; charset=utf-8",
                 .body = "Not Found",
                 .headers = {},
                 .with_body = true },
        std::nullopt };
}

} // namespace nimbradock::browser_auth
