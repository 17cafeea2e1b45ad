// A whole sign-in attempt over real loopback sockets: the routes, the answers, who may load the
// page and answer for the attempt, the ways an attempt ends, and the requests that must leave
// it running.
#include <future>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "ipv6_loopback.h"
#include "sign_in_fixture.h"

namespace nimbradock::browser_auth::testing {
namespace {

using namespace std::chrono_literals;
using os::io::LoopbackAddress;

// Compares whole answers byte for byte, so any change to a header, to header order or to a body
// breaks this test; 35 and 9 are the lengths of the two bodies.
TEST_F(SignInServerTest, AnswersExactBytes)
{
    auto [page, outcome] = start_attempt();
    load_page(page);

    // "nope" with a valid cookie gets past the cookie check and fails only at JSON parsing, which
    // names the error.
    EXPECT_EQ(http_exchange(page.port, request("POST", "/callback", page.port, "nope", page.cookie_line())),
        "HTTP/1.1 400 Bad Request\r\n"
        "Content-Type: application/json\r\n"
        "Content-Length: 35\r\n"
        "Cache-Control: no-store\r\n"
        "Connection: close\r\n"
        "\r\n"
        R"({"ok":false,"error":"invalid_json"})");
    EXPECT_EQ(http_exchange(page.port, request("GET", "/missing", page.port)),
        "HTTP/1.1 404 Not Found\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: 9\r\n"
        "Cache-Control: no-store\r\n"
        "Connection: close\r\n"
        "\r\n"
        "Not Found");
    // Ends the attempt so its thread finishes and the outcome reads "cancelled".
    cancel_from_the_dock(outcome);
}

// The first load of the page with the attempt's launch code hands out the cookie, with the page's
// policy; the page names nothing else that could run.
TEST_F(SignInServerTest, PageComesWithItsPolicyAndTheCookieOnce)
{
    auto [page, outcome] = start_attempt();
    // This first load sends no cookie; it is the only load that receives Set-Cookie.
    const auto first
        = parse_answer(http_exchange(page.port, request("GET", page.address_target(), page.port)).value_or(""));
    ASSERT_EQ(first.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(first.header("X-Frame-Options"), "DENY");
    const std::string policy = first.header("Content-Security-Policy");
    // The policy allows scripts only by hash, lets the page connect only to itself and Google's
    // API host, and frames only the configured auth domain.
    EXPECT_TRUE(policy.starts_with("script-src 'sha256-")) << policy;
    EXPECT_NE(policy.find(" https://apis.google.com; connect-src 'self' "), std::string::npos) << policy;
    EXPECT_NE(policy.find("; frame-src https://demo.firebaseapp.com; "), std::string::npos) << policy;
    EXPECT_TRUE(policy.ends_with("object-src 'none'; base-uri 'none'; frame-ancestors 'none'")) << policy;
    const std::string set_cookie = first.header("Set-Cookie");
    // The cookie value is 32 lowercase hex digits, scoped to the whole server, lasting 300 seconds
    // and hidden from scripts and cross-site requests.
    EXPECT_TRUE(std::regex_match(
        set_cookie, std::regex("nimbradock_sign_in=[0-9a-f]{32}; Path=/; Max-Age=300; HttpOnly; SameSite=Strict")))
        << set_cookie;
    page.state = state_in_page(first.body);
    ASSERT_EQ(page.state.size(), 32u);
    EXPECT_EQ(set_cookie.find(page.state), std::string::npos) << "the cookie is a second secret, not the state";
    EXPECT_EQ(set_cookie.find(page.code), std::string::npos) << "the cookie is not the launch code";
    EXPECT_NE(page.state, page.code) << "the state is not the launch code";

    // Keeps name=value so the reload below can present it as a browser would.
    page.cookie = set_cookie.substr(0, set_cookie.find(';'));
    // The reload with the cookie gets the page again, no new cookie and the identical policy, so
    // the policy does not change between loads.
    const auto reload = parse_answer(
        http_exchange(page.port, request("GET", page.address_target(), page.port, std::nullopt, page.cookie_line()))
            .value_or(""));
    EXPECT_EQ(reload.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(reload.header("Set-Cookie"), "");
    EXPECT_EQ(reload.header("Content-Security-Policy"), policy);
    cancel_from_the_dock(outcome);
}

// Every request here gets its answer and leaves the attempt running; the attempt then still
// accepts the page's real callback.
TEST_F(SignInServerTest, RequestsThatLeaveTheAttemptRunning)
{
    auto [page, outcome] = start_attempt();
    load_page(page);
    const std::string host = "Host: localhost:" + std::to_string(page.port) + "\r\n";
    const std::string cookie = page.cookie_line();
    const std::string wrong_state = std::string(32, '0');
    const std::string good_callback = callback_body(page.state, R"("idToken":"t")");
    // Used only by the rebound-host case, which builds its request by hand.
    const std::string json_lines
        = "Content-Type: application/json\r\nContent-Length: " + std::to_string(good_callback.size()) + "\r\n";
    // The bare refusal carries no error field, unlike the answers below that name invalid_json,
    // state_mismatch or missing_token.
    constexpr std::string_view kRefused = R"({"ok":false})";

    struct Case {
        std::string name;
        std::string request;
        std::string status_line;
        std::string content_type;
        std::string body; // empty: the page, checked by its parts
    };
    // Requests with a wrong or missing code, cookie, Origin or Host get the bare refusal;
    // lower-case methods, HEAD and GET of /callback count as unknown routes. Only callbacks that
    // pass those checks get an error named in the body, and none of these requests may end the
    // attempt.
    const Case cases[] = {
        { "the page again with the cookie", request("GET", page.address_target() + "&x=1", page.port, {}, cookie),
            "HTTP/1.1 200 OK", "text/html; charset=utf-8", "" },
        { "index.html with the code and the cookie",
            request("GET", "/index.html?code=" + page.code, page.port, {}, cookie), "HTTP/1.1 200 OK",
            "text/html; charset=utf-8", "" },
        { "the page without a code", request("GET", "/", page.port, {}, cookie), "HTTP/1.1 403 Forbidden",
            "application/json", std::string(kRefused) },
        { "the page with a wrong code", request("GET", "/?code=" + wrong_state, page.port, {}, cookie),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "the page with the code under another name", request("GET", "/?x=" + page.code, page.port, {}, cookie),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "the page with a longer code", request("GET", page.address_target() + "0", page.port, {}, cookie),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "the page with the state for a code", request("GET", "/?state=" + page.state, page.port, {}, cookie),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "the page in another browser that read the address", request("GET", page.address_target(), page.port),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "callback without the cookie", request("POST", "/callback", page.port, good_callback),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "callback with another cookie",
            request("POST", "/callback", page.port, good_callback,
                "Cookie: nimbradock_sign_in=00000000000000000000000000000000\r\n"),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "callback from another origin",
            request("POST", "/callback", page.port, good_callback, cookie + "Origin: https://evil.example\r\n"),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "callback from a sandboxed or local page",
            request("POST", "/callback", page.port, good_callback, cookie + "Origin: null\r\n"),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "callback from this server on another port",
            request("POST", "/callback", page.port, good_callback,
                cookie + "Origin: http://localhost:" + std::to_string(page.port + 1) + "\r\n"),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "the page loaded from another origin",
            request("GET", page.address_target(), page.port, {}, cookie + "Origin: https://evil.example\r\n"),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "callback as plain text",
            "POST /callback HTTP/1.1\r\n" + host + cookie + "Content-Type: text/plain\r\nContent-Length: "
                + std::to_string(good_callback.size()) + "\r\n\r\n" + good_callback,
            "HTTP/1.1 415 Unsupported Media Type", "application/json", std::string(kRefused) },
        { "callback without a content type",
            "POST /callback HTTP/1.1\r\n" + host + cookie + "Content-Length: " + std::to_string(good_callback.size())
                + "\r\n\r\n" + good_callback,
            "HTTP/1.1 415 Unsupported Media Type", "application/json", std::string(kRefused) },
        { "callback that is not JSON", request("POST", "/callback", page.port, "{state:", cookie),
            "HTTP/1.1 400 Bad Request", "application/json", R"({"ok":false,"error":"invalid_json"})" },
        { "callback with a wrong state",
            request("POST", "/callback", page.port, callback_body(wrong_state, R"("idToken":"t")"), cookie),
            "HTTP/1.1 403 Forbidden", "application/json", R"({"ok":false,"error":"state_mismatch"})" },
        { "callback with both tokens null",
            request("POST", "/callback", page.port, callback_body(page.state, R"("idToken":null,"accessToken":null)"),
                cookie),
            "HTTP/1.1 400 Bad Request", "application/json", R"({"ok":false,"error":"missing_token"})" },
        { "callback with both tokens empty",
            request(
                "POST", "/callback", page.port, callback_body(page.state, R"("idToken":"","accessToken":"")"), cookie),
            "HTTP/1.1 400 Bad Request", "application/json", R"({"ok":false,"error":"missing_token"})" },
        { "callback without Content-Length has an empty body",
            "POST /callback HTTP/1.1\r\n" + host + cookie + "Content-Type: application/json\r\n\r\n" + good_callback,
            "HTTP/1.1 400 Bad Request", "application/json", R"({"ok":false,"error":"invalid_json"})" },
        { "cancel without the cookie", request("POST", "/cancel", page.port, R"({"state":")" + page.state + R"("})"),
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "cancel with a wrong state",
            request("POST", "/cancel", page.port, R"({"state":")" + wrong_state + R"("})", cookie),
            "HTTP/1.1 400 Bad Request", "application/json", std::string(kRefused) },
        { "cancel that is not JSON", request("POST", "/cancel", page.port, "]", cookie), "HTTP/1.1 400 Bad Request",
            "application/json", std::string(kRefused) },
        { "GET of the callback", request("GET", "/callback", page.port, {}, cookie), "HTTP/1.1 404 Not Found",
            "text/plain; charset=utf-8", "Not Found" },
        { "HEAD of the root", request("HEAD", page.address_target(), page.port, {}, cookie), "HTTP/1.1 404 Not Found",
            "text/plain; charset=utf-8", "Not Found" },
        { "lower-case method", request("get", page.address_target(), page.port, {}, cookie), "HTTP/1.1 404 Not Found",
            "text/plain; charset=utf-8", "Not Found" },
        { "lower-case post of a good callback", request("post", "/callback", page.port, good_callback, cookie),
            "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8", "Not Found" },
        { "another site's name for this address",
            "GET " + page.address_target() + " HTTP/1.1\r\nHost: rebound.example:" + std::to_string(page.port)
                + "\r\n\r\n",
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "another site posting the right callback",
            "POST /callback HTTP/1.1\r\nHost: rebound.example\r\n" + cookie + json_lines + "\r\n" + good_callback,
            "HTTP/1.1 403 Forbidden", "application/json", std::string(kRefused) },
        { "no Host header", "GET " + page.address_target() + " HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden",
            "application/json", std::string(kRefused) },
    };
    // Each case goes over its own connection, and the attempt must still be running after each
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = http_exchange(page.port, c.request);
        // ASSERT stops the loop at the first request that got no answer at all, since every later
        // check would then be meaningless.
        ASSERT_TRUE(answer);
        const auto parsed = parse_answer(*answer);
        EXPECT_EQ(parsed.status_line, c.status_line);
        EXPECT_EQ(parsed.content_type, c.content_type);
        // An empty expected body stands for the page, which is checked for the default inline
        // script and its state attribute.
        if (c.body.empty()) {
            EXPECT_NE(parsed.body.find("<script>/*sdk*/</script>"), std::string::npos);
            EXPECT_NE(parsed.body.find("data-state=\"" + page.state + '"'), std::string::npos);
        } else {
            EXPECT_EQ(parsed.body, c.body);
        }
        // wait_for(0ms) only polls; a ready future means one of the requests ended the attempt.
        EXPECT_EQ(outcome.wait_for(0ms), std::future_status::timeout) << "the attempt ended";
    }

    // The page's own request, as a browser sends it: its origin and a charset with the type.
    const std::string body = callback_body(page.state, R"("idToken":"id","email":"a@b.c")");
    // Unlike the other-port Origin case above, an Origin that matches the server's own port, with
    // a charset after the JSON type, is accepted.
    const auto answer = http_exchange(page.port,
        "POST /callback HTTP/1.1\r\n" + host + cookie + "Origin: http://localhost:" + std::to_string(page.port)
            + "\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n\r\n" + body);
    EXPECT_EQ(parse_answer(answer.value_or("")).body, R"({"ok":true})");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    // The result always has the same four keys in this order, with absent values as null; an
    // ordered_json dump keeps that order.
    EXPECT_EQ(result->dump(), R"({"idToken":"id","accessToken":null,"email":"a@b.c","displayName":null})");
    // A successful callback also closes the listener.
    EXPECT_TRUE(listener_gone(page.port));
}

// An empty idToken next to a non-empty accessToken succeeds and comes back as null, while two
// empty tokens are refused with missing_token.
TEST_F(SignInServerTest, CallbackWithOnlyAnAccessTokenSucceeds)
{
    auto [page, outcome] = start_attempt();
    load_page(page);
    const auto answer = http_exchange(page.port,
        request("POST", "/callback", page.port,
            callback_body(page.state, R"("idToken":"","accessToken":"at","displayName":"Ann")"), page.cookie_line()));
    EXPECT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->dump(), R"({"idToken":null,"accessToken":"at","email":null,"displayName":"Ann"})");
}

TEST_F(SignInServerTest, CancelFromThePageEndsTheAttempt)
{
    auto [page, outcome] = start_attempt();
    load_page(page);
    // A cancel from the page needs the cookie and the page's state in a JSON body.
    const auto answer = http_exchange(
        page.port, request("POST", "/cancel", page.port, R"({"state":")" + page.state + R"("})", page.cookie_line()));
    const auto parsed = parse_answer(answer.value_or(""));
    EXPECT_EQ(parsed.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(parsed.body, R"({"ok":true})");
    // The page's cancel ends the attempt with the same "cancelled" text as the dock's cancel.
    EXPECT_EQ(error_of(outcome), "cancelled");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, CancelFromTheDockEndsTheAttemptPromptly)
{
    // Cancelling before any attempt must not stop the attempt started next.
    m_sign_in->cancel(); // nothing running: nothing happens
    auto [page, outcome] = start_attempt();
    // Timed from just before the cancel, after start_attempt has already seen the address opened.
    const auto cancelled_at = std::chrono::steady_clock::now();
    m_sign_in->cancel();
    EXPECT_EQ(error_of(outcome), "cancelled");
    // About one result poll; the bound is loose on purpose.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 3s);
    EXPECT_TRUE(listener_gone(page.port));
}

// The newer attempt cancels the older; when the older one ends it must leave the newer one's
// cancel in place, so the dock can still cancel it.
TEST_F(SignInServerTest, ASecondStartCancelsTheFirstAndStaysCancellable)
{
    RunningAttempt first = start_attempt();
    // The second start waits for address index 1, because the first attempt's address was already
    // recorded.
    RunningAttempt second = start_attempt();
    // Starting a second attempt cancels the first.
    EXPECT_EQ(error_of(first.outcome), "cancelled");
    // Each attempt issues its own launch code.
    EXPECT_NE(first.page.code, second.page.code);

    // The newer attempt still serves its page after the older one ended; cancel_from_the_dock then
    // checks that it can still be cancelled.
    const auto answer = http_exchange(second.page.port, request("GET", second.page.address_target(), second.page.port));
    EXPECT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK");
    cancel_from_the_dock(second.outcome);
}

TEST_F(SignInServerTest, BodyBeyond65536BytesIsNotRead)
{
    auto [page, outcome] = start_attempt();
    load_page(page);
    // A valid callback padded to exactly the body limit, then bytes that would break the JSON.
    std::string body = callback_body(page.state, R"("idToken":"t")");
    // Spaces pad the valid JSON up to exactly 65536 bytes.
    body.append(65536 - body.size(), ' ');
    // Then '}' fills the body up to 100000 bytes, so any byte read past the limit would make the
    // JSON invalid.
    body.append(100000 - body.size(), '}');
    auto stream = os::io::TcpStream::connect(LoopbackAddress::Ipv4, page.port);
    ASSERT_TRUE(stream);
    // Only the command's outcome is checked: the server may reset the connection while unread bytes remain.
    stream->send_all(request("POST", "/callback", page.port, body, page.cookie_line()));
    // Success proves the server parsed only the first 65536 bytes, even though Content-Length
    // announces 100000.
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["idToken"], "t");
}

TEST_F(SignInServerTest, PageIsServedOnIpv6LoopbackToo)
{
    // Skips or fails, as the macro decides, where ::1 is not available.
    if (const auto missing = ipv6_loopback_missing())
        NIMBRADOCK_SKIP_OR_FAIL(*missing);
    auto [page, outcome] = start_attempt();
    // The page is asked for over ::1 with a bracketed IPv6 Host, which must be accepted like
    // localhost.
    const auto answer = http_exchange(page.port,
        "GET " + page.address_target() + " HTTP/1.1\r\nHost: [::1]:" + std::to_string(page.port) + "\r\n\r\n",
        LoopbackAddress::Ipv6);
    ASSERT_TRUE(answer);
    EXPECT_EQ(parse_answer(*answer).status_line, "HTTP/1.1 200 OK");
    cancel_from_the_dock(outcome);
}

// The launch code opens the page once, and only while it is fresh: whoever reads the address later
// gets nothing, and a late first load gets no cookie either. The attempt goes on.
TEST_F(SignInServerTest, TheLaunchCodeIsOneTimeAndShortLived)
{
    struct Case {
        const char* name;
        bool loaded_before; // the browser already exchanged the code
        std::chrono::seconds later;
        const char* status_line;
    };
    const Case cases[] = {
        { "the first load", false, 0s, "HTTP/1.1 200 OK" },
        { "the first load just before the code expires", false, kLaunchCodeLifetime - 2s, "HTTP/1.1 200 OK" },
        { "the first load after the code expired", false, kLaunchCodeLifetime + 1s, "HTTP/1.1 403 Forbidden" },
        { "a second client once the code is spent", true, 0s, "HTTP/1.1 403 Forbidden" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new attempt for each case gives a fresh code; the previous case's attempt was
        // cancelled at the end of its loop.
        auto [page, outcome] = start_attempt(); // its lifetimes count from now on the shifted clock
        if (c.loaded_before)
            load_page(page);
        m_clock->advance(c.later);
        const auto answer
            = parse_answer(http_exchange(page.port, request("GET", page.address_target(), page.port)).value_or(""));
        EXPECT_EQ(answer.status_line, c.status_line);
        // Set-Cookie appears exactly when the page is served, so a late or second load never
        // receives the cookie.
        EXPECT_EQ(answer.header("Set-Cookie").empty(), std::string_view(c.status_line) != "HTTP/1.1 200 OK");
        EXPECT_EQ(outcome.wait_for(0ms), std::future_status::timeout) << "the attempt ended";
        // Each case's attempt is ended here and must report "cancelled", proving that none of the
        // loads ended it.
        cancel_from_the_dock(outcome);
    }
}

TEST_F(SignInServerTest, TimeLimitEndsTheAttemptWithItsOwnText)
{
    auto [page, outcome] = start_attempt();
    // Moving the shifted clock ends the attempt on its time limit without the test waiting in real
    // time.
    m_clock->advance(301s);
    // The time-limit text differs from "cancelled", so a caller can tell the two endings apart.
    EXPECT_EQ(error_of(outcome), "Quá thời gian chờ đăng nhập Google trên trình duyệt.");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, BrowserThatCannotOpenEndsTheAttempt)
{
    m_opener.fail_with("no browser configured");
    // start_attempt still gets the address, because open records it before reporting the failure.
    auto [page, outcome] = start_attempt();
    // The opener's failure text comes after a fixed prefix, and the listener is closed as well.
    EXPECT_EQ(error_of(outcome), "Không mở được trình duyệt mặc định: no browser configured");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, ListenerThatCannotBindFailsTheCommand)
{
    // The sign-in reads m_bind through the fixture on each bind, so the existing m_sign_in picks
    // up this failing version.
    m_bind = [](LoopbackAddress, std::uint16_t) -> os::io::SocketResult<os::io::TcpListener> {
        return std::unexpected(std::string("Address already in use"));
    };
    // start is called on the test thread because it returns at once with the bind error, without
    // opening an address.
    const auto result = m_sign_in->start(config(), m_opener);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Không mở được cổng localhost xác thực: Address already in use");
    // The opener was never called, since the attempt failed before any address existed.
    EXPECT_EQ(m_opener.opened_count(), 0u);
}

} // namespace
} // namespace nimbradock::browser_auth::testing
