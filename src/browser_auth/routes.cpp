#include "browser_auth/routes.h"

#include <string>

#include "browser_auth/host_check.h"

namespace nimbradock::browser_auth {
namespace {

constexpr std::string_view kJson = "application/json";

RouteOutcome json_answer(std::string_view status, std::string_view body)
{
    return { HttpResponse { status, kJson, std::string(body) }, std::nullopt };
}

RouteOutcome handle_callback(std::string_view body, const AttemptIdentity& attempt)
{
    auto payload = decode_callback_payload(body);
    if (!payload)
        return json_answer("400 Bad Request", R"({"ok":false,"error":"invalid_json"})");
    if (payload->state != attempt.state)
        return json_answer("403 Forbidden", R"({"ok":false,"error":"state_mismatch"})");
    if (!payload->id_token && !payload->access_token) {
        return json_answer("400 Bad Request", R"({"ok":false,"error":"missing_token"})");
    }
    RouteOutcome outcome = json_answer("200 OK", R"({"ok":true})");
    outcome.message = SignInMessage(std::move(*payload));
    return outcome;
}

RouteOutcome handle_cancel(std::string_view body, const AttemptIdentity& attempt)
{
    const auto payload = decode_cancel_payload(body);
    if (!payload || payload->state != attempt.state)
        return json_answer("400 Bad Request", R"({"ok":false})");
    RouteOutcome outcome = json_answer("200 OK", R"({"ok":true})");
    outcome.message = SignInMessage(std::string(kCancelledText));
    return outcome;
}

} // namespace

RouteOutcome route_request(const HttpRequest& request, const AttemptIdentity& attempt)
{
    const RequestHead& head = request.head;
    if (!names_own_server(head.host_values, attempt.port))
        return json_answer("403 Forbidden", R"({"ok":false})");
    if (head.method == "GET" && (head.path == "/" || head.path == "/index.html")) {
        return { HttpResponse { "200 OK", "text/html; charset=utf-8", std::string(attempt.page) }, std::nullopt };
    }
    if (head.method == "POST" && head.path == "/callback")
        return handle_callback(request.body, attempt);
    if (head.method == "POST" && head.path == "/cancel")
        return handle_cancel(request.body, attempt);
    return { HttpResponse { "404 Not Found", "text/plain; charset=utf-8", "Not Found" }, std::nullopt };
}

} // namespace nimbradock::browser_auth
