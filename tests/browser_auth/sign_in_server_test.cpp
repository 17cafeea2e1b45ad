// A whole sign-in attempt over real loopback sockets: the routes, the answers, the ways an
// attempt ends, and the requests that must leave it running.
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "browser_auth/browser_sign_in.h"
#include "http_client.h"

namespace nimbradock::browser_auth {
namespace {

using namespace std::chrono_literals;
using os::io::LoopbackAddress;
using testing::http_exchange;
using testing::parse_answer;
using testing::request;

using SignInOutcome = std::expected<nlohmann::ordered_json, std::string>;

// Generous bounds: they only keep a broken build from hanging, they measure nothing.
constexpr auto kOutcomeWait = 10s;

class ShiftedClock final : public AttemptClock {
public:
    std::chrono::steady_clock::time_point now() const noexcept override
    {
        return std::chrono::steady_clock::now() + m_shift.load();
    }
    void advance(std::chrono::seconds by) { m_shift = m_shift.load() + by; }

private:
    std::atomic<std::chrono::steady_clock::duration> m_shift {};
};

// Records the addresses it is asked to open, or fails like a missing browser.
class RecordingOpener final : public UrlOpener {
public:
    void fail_with(std::string failure) { m_failure = std::move(failure); }

    std::expected<void, std::string> open(const std::string& url) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_urls.push_back(url);
        }
        m_opened.notify_all();
        if (m_failure)
            return std::unexpected(*m_failure);
        return {};
    }

    std::size_t opened_count()
    {
        const std::lock_guard lock(m_mutex);
        return m_urls.size();
    }

    // The address of the `index`-th opening, once it happened.
    std::string wait_for_url(std::size_t index = 0)
    {
        std::unique_lock lock(m_mutex);
        if (!m_opened.wait_for(lock, kOutcomeWait, [&] { return m_urls.size() > index; }))
            return {};
        return m_urls[index];
    }

private:
    std::optional<std::string> m_failure;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    std::vector<std::string> m_urls;
};

struct OpenedPage {
    std::uint16_t port = 0;
    std::string state;
};

OpenedPage parse_url(const std::string& url)
{
    static const std::regex kAddress(R"(^http://localhost:(\d+)/\?state=([0-9a-f]{32})$)");
    std::smatch match;
    if (!std::regex_match(url, match, kAddress))
        return {};
    return { static_cast<std::uint16_t>(std::stoi(match[1].str())), match[2].str() };
}

struct RunningAttempt {
    OpenedPage page;
    std::shared_future<SignInOutcome> outcome;
};

class SignInServerTest : public ::testing::Test {
protected:
    // Starts an attempt on its own thread, as the command's worker would, and waits until the
    // browser would have been opened. The page's address tells the port and the state.
    RunningAttempt start_attempt()
    {
        const std::size_t index = m_opener.opened_count();
        RunningAttempt attempt;
        attempt.outcome = std::async(std::launch::async, [this] { return m_sign_in->start(config(), m_opener); });
        m_started.push_back(attempt.outcome);
        attempt.page = parse_url(m_opener.wait_for_url(index));
        EXPECT_NE(attempt.page.port, 0) << "not a sign-in address: " << m_opener.wait_for_url(index);
        return attempt;
    }

    // Ends every attempt a test left running, even one the dock can no longer reach, before the
    // fixture waits for the attempts' threads.
    void TearDown() override
    {
        m_clock->advance(kAttemptLifetime + 1s);
        for (const auto& outcome : m_started)
            outcome.wait();
    }

    void cancel_from_the_dock(std::shared_future<SignInOutcome>& outcome)
    {
        m_sign_in->cancel();
        EXPECT_EQ(error_of(outcome), "cancelled");
    }

    static FirebaseWebConfig config()
    {
        return { "key", "demo.firebaseapp.com", "demo", "demo.appspot.com", "42", "1:42:web:1" };
    }

    static SignInOutcome outcome_of(const std::shared_future<SignInOutcome>& outcome)
    {
        if (outcome.wait_for(kOutcomeWait) != std::future_status::ready)
            return std::unexpected("(still running)");
        return outcome.get();
    }

    // The error text of an attempt, or a note that it succeeded.
    static std::string error_of(const std::shared_future<SignInOutcome>& outcome)
    {
        const SignInOutcome result = outcome_of(outcome);
        return result ? "(succeeded: " + result->dump() + ")" : result.error();
    }

    static std::string callback_body(const std::string& state, std::string_view tokens)
    {
        return R"({"state":")" + state + R"(",)" + std::string(tokens) + "}";
    }

    // True once nothing listens on the port any more.
    static bool listener_gone(std::uint16_t port)
    {
        for (int i = 0; i < 100; ++i) {
            if (!os::io::TcpStream::connect(LoopbackAddress::Ipv4, port))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    RecordingOpener m_opener;
    std::vector<std::shared_future<SignInOutcome>> m_started;
    std::shared_ptr<ShiftedClock> m_clock = std::make_shared<ShiftedClock>();
    ListenerFactory m_bind = &os::io::TcpListener::bind;
    std::unique_ptr<BrowserSignIn> m_sign_in = std::make_unique<BrowserSignIn>(BrowserSignInOptions { .clock = m_clock,
        .bind_listener = [this](auto address, auto port) { return m_bind(address, port); },
        .sdk_script = "/*sdk*/" });
};

TEST_F(SignInServerTest, AnswersExactBytes)
{
    auto [page, outcome] = start_attempt();

    EXPECT_EQ(http_exchange(page.port, request("POST", "/callback", page.port, "nope")),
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
    cancel_from_the_dock(outcome);
}

// Every request here gets its answer and leaves the attempt running; the attempt then still
// accepts the page's real callback.
TEST_F(SignInServerTest, RequestsThatLeaveTheAttemptRunning)
{
    auto [page, outcome] = start_attempt();
    const std::string host = "Host: localhost:" + std::to_string(page.port) + "\r\n";
    const std::string wrong_state = std::string(32, '0');
    const std::string good_callback = callback_body(page.state, R"("idToken":"t")");

    struct Case {
        std::string name;
        std::string request;
        std::string status_line;
        std::string content_type;
        std::string body; // empty: only checked not to be empty (the page)
    };
    const Case cases[] = {
        { "root with a query serves the page", request("GET", "/?state=whatever&x=1", page.port), "HTTP/1.1 200 OK",
            "text/html; charset=utf-8", "" },
        { "index.html serves the page", request("GET", "/index.html", page.port), "HTTP/1.1 200 OK",
            "text/html; charset=utf-8", "" },
        { "callback that is not JSON", request("POST", "/callback", page.port, "{state:"), "HTTP/1.1 400 Bad Request",
            "application/json", R"({"ok":false,"error":"invalid_json"})" },
        { "callback with a wrong state",
            request("POST", "/callback", page.port, callback_body(wrong_state, R"("idToken":"t")")),
            "HTTP/1.1 403 Forbidden", "application/json", R"({"ok":false,"error":"state_mismatch"})" },
        { "callback with both tokens null",
            request("POST", "/callback", page.port, callback_body(page.state, R"("idToken":null,"accessToken":null)")),
            "HTTP/1.1 400 Bad Request", "application/json", R"({"ok":false,"error":"missing_token"})" },
        { "callback without Content-Length has an empty body",
            "POST /callback HTTP/1.1\r\n" + host + "\r\n" + good_callback, "HTTP/1.1 400 Bad Request",
            "application/json", R"({"ok":false,"error":"invalid_json"})" },
        { "cancel with a wrong state", request("POST", "/cancel", page.port, R"({"state":")" + wrong_state + R"("})"),
            "HTTP/1.1 400 Bad Request", "application/json", R"({"ok":false})" },
        { "cancel that is not JSON", request("POST", "/cancel", page.port, "]"), "HTTP/1.1 400 Bad Request",
            "application/json", R"({"ok":false})" },
        { "GET of the callback", request("GET", "/callback", page.port), "HTTP/1.1 404 Not Found",
            "text/plain; charset=utf-8", "Not Found" },
        { "HEAD of the root", request("HEAD", "/", page.port), "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8",
            "Not Found" },
        { "lower-case method", request("get", "/", page.port), "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8",
            "Not Found" },
        { "lower-case post of a good callback", request("post", "/callback", page.port, good_callback),
            "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8", "Not Found" },
        { "another site's name for this address",
            "GET / HTTP/1.1\r\nHost: rebound.example:" + std::to_string(page.port) + "\r\n\r\n",
            "HTTP/1.1 403 Forbidden", "application/json", R"({"ok":false})" },
        { "another site posting the right callback",
            "POST /callback HTTP/1.1\r\nHost: rebound.example\r\nContent-Length: "
                + std::to_string(good_callback.size()) + "\r\n\r\n" + good_callback,
            "HTTP/1.1 403 Forbidden", "application/json", R"({"ok":false})" },
        { "no Host header", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden", "application/json", R"({"ok":false})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = http_exchange(page.port, c.request);
        ASSERT_TRUE(answer);
        const auto parsed = parse_answer(*answer);
        EXPECT_EQ(parsed.status_line, c.status_line);
        EXPECT_EQ(parsed.content_type, c.content_type);
        if (c.body.empty()) {
            EXPECT_NE(parsed.body.find("<script>/*sdk*/</script>"), std::string::npos);
            EXPECT_NE(parsed.body.find('"' + page.state + '"'), std::string::npos);
        } else {
            EXPECT_EQ(parsed.body, c.body);
        }
        EXPECT_EQ(outcome.wait_for(0ms), std::future_status::timeout) << "the attempt ended";
    }

    const auto answer = http_exchange(page.port,
        request("POST", "/callback", page.port, callback_body(page.state, R"("idToken":"id","email":"a@b.c")")));
    EXPECT_EQ(parse_answer(answer.value_or("")).body, R"({"ok":true})");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->dump(), R"({"idToken":"id","accessToken":null,"email":"a@b.c","displayName":null})");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, CallbackWithOnlyAnAccessTokenSucceeds)
{
    auto [page, outcome] = start_attempt();
    const auto answer = http_exchange(page.port,
        request(
            "POST", "/callback", page.port, callback_body(page.state, R"("accessToken":"at","displayName":"Ann")")));
    EXPECT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->dump(), R"({"idToken":null,"accessToken":"at","email":null,"displayName":"Ann"})");
}

TEST_F(SignInServerTest, CancelFromThePageEndsTheAttempt)
{
    auto [page, outcome] = start_attempt();
    const auto answer
        = http_exchange(page.port, request("POST", "/cancel", page.port, R"({"state":")" + page.state + R"("})"));
    const auto parsed = parse_answer(answer.value_or(""));
    EXPECT_EQ(parsed.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(parsed.body, R"({"ok":true})");
    EXPECT_EQ(error_of(outcome), "cancelled");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, CancelFromTheDockEndsTheAttemptPromptly)
{
    m_sign_in->cancel(); // nothing running: nothing happens
    auto [page, outcome] = start_attempt();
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
    RunningAttempt second = start_attempt();
    EXPECT_EQ(error_of(first.outcome), "cancelled");
    EXPECT_NE(first.page.state, second.page.state);

    const auto answer = http_exchange(second.page.port, request("GET", "/", second.page.port));
    EXPECT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK");
    cancel_from_the_dock(second.outcome);
}

TEST_F(SignInServerTest, BodyBeyond65536BytesIsNotRead)
{
    auto [page, outcome] = start_attempt();
    // A valid callback padded to exactly the body limit, then bytes that would break the JSON.
    std::string body = callback_body(page.state, R"("idToken":"t")");
    body.append(65536 - body.size(), ' ');
    body.append(100000 - body.size(), '}');
    auto stream = os::io::TcpStream::connect(LoopbackAddress::Ipv4, page.port);
    ASSERT_TRUE(stream);
    // Only the command's outcome is checked: the server may reset the connection while unread bytes remain.
    stream->send_all(request("POST", "/callback", page.port, body));
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["idToken"], "t");
}

TEST_F(SignInServerTest, SilentClientIsDroppedThenTheServerAcceptsAgain)
{
    auto [page, outcome] = start_attempt();
    auto silent = os::io::TcpStream::connect(LoopbackAddress::Ipv4, page.port);
    ASSERT_TRUE(silent);
    std::this_thread::sleep_for(200ms); // let the server take the silent connection first
    const auto started = std::chrono::steady_clock::now();
    auto next
        = std::async(std::launch::async, [&] { return http_exchange(page.port, request("GET", "/", page.port)); });

    EXPECT_EQ(testing::read_until_closed(*silent, 10s), ""); // closed without an answer
    const auto answer = next.get();
    EXPECT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK");
    // Served only once the silent client's receive time-out had run out.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    cancel_from_the_dock(outcome);
}

TEST_F(SignInServerTest, PageIsServedOnIpv6LoopbackToo)
{
    if (!os::io::TcpListener::bind(LoopbackAddress::Ipv6, 0))
        GTEST_SKIP() << "no IPv6 loopback here";
    auto [page, outcome] = start_attempt();
    const auto answer = http_exchange(
        page.port, "GET / HTTP/1.1\r\nHost: [::1]:" + std::to_string(page.port) + "\r\n\r\n", LoopbackAddress::Ipv6);
    ASSERT_TRUE(answer);
    EXPECT_EQ(parse_answer(*answer).status_line, "HTTP/1.1 200 OK");
    cancel_from_the_dock(outcome);
}

TEST_F(SignInServerTest, TimeLimitEndsTheAttemptWithItsOwnText)
{
    auto [page, outcome] = start_attempt();
    m_clock->advance(301s);
    EXPECT_EQ(error_of(outcome), "Quá thời gian chờ đăng nhập Google trên trình duyệt.");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, BrowserThatCannotOpenEndsTheAttempt)
{
    m_opener.fail_with("no browser configured");
    auto [page, outcome] = start_attempt();
    EXPECT_EQ(error_of(outcome), "Không mở được trình duyệt mặc định: no browser configured");
    EXPECT_TRUE(listener_gone(page.port));
}

TEST_F(SignInServerTest, ListenerThatCannotBindFailsTheCommand)
{
    m_bind = [](LoopbackAddress, std::uint16_t) -> os::io::SocketResult<os::io::TcpListener> {
        return std::unexpected(std::string("Address already in use"));
    };
    const auto result = m_sign_in->start(config(), m_opener);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Không mở được cổng localhost xác thực: Address already in use");
    EXPECT_EQ(m_opener.opened_count(), 0u);
}

} // namespace
} // namespace nimbradock::browser_auth
