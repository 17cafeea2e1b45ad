/*
 * Runs a sign-in attempt on a worker thread through std::async and watches it from the test
 * thread. RecordingOpener stores each address the attempt opens under a mutex and wakes waiters
 * through a condition variable, so start_attempt can block until its own attempt's address
 * appears. That address is parsed into an OpenedPage, and load_page then fills in the state and
 * cookie from a real loopback exchange. Every started outcome is kept in m_started, so TearDown
 * can push the shifted clock past the attempt lifetime and wait for each thread. The bind lambda
 * reads m_bind through `this` on each call, so a test may replace it without rebuilding the
 * sign-in.
 */
#include "sign_in_fixture.h"

#include <regex>
#include <thread>

namespace nimbradock::browser_auth::testing {

using namespace std::chrono_literals;

// The address is recorded before the failure is checked, so an opener set up with fail_with still
// counts as opened and still releases wait_for_url.
std::expected<void, std::string> RecordingOpener::open(const std::string& url)
{
    {
        const std::lock_guard lock(m_mutex);
        m_urls.push_back(url);
    }
    // notify_all runs after the scoped lock is released, so woken waiters can take the mutex at
    // once.
    m_opened.notify_all();
    if (m_failure)
        return std::unexpected(*m_failure);
    return {};
}

std::size_t RecordingOpener::opened_count()
{
    const std::lock_guard lock(m_mutex);
    return m_urls.size();
}

// Returns an empty string if fewer than index + 1 addresses arrive within kOutcomeWait; parse_url
// then gives port 0, which start_attempt reports.
std::string RecordingOpener::wait_for_url(std::size_t index)
{
    std::unique_lock lock(m_mutex);
    if (!m_opened.wait_for(lock, kOutcomeWait, [&] { return m_urls.size() > index; }))
        return {};
    return m_urls[index];
}

namespace {

OpenedPage parse_url(const std::string& url)
{
    static const std::regex kAddress(R"(^http://localhost:(\d+)/\?code=([0-9a-f]{32})$)");
    std::smatch match;
    if (!std::regex_match(url, match, kAddress))
        return {};
    // State and cookie stay empty until load_page fills them.
    return { static_cast<std::uint16_t>(std::stoi(match[1].str())), match[2].str(), {}, {} };
}

} // namespace

RunningAttempt SignInServerTest::start_attempt()
{
    // The count is taken before the attempt starts, so the wait below watches for this attempt's
    // address and not one an earlier attempt already recorded; a second attempt waits on index 1.
    const std::size_t index = m_opener.opened_count();
    RunningAttempt attempt;
    attempt.outcome = std::async(std::launch::async, [this] { return m_sign_in->start(config(), m_opener); });
    // Kept so TearDown waits for this thread even if the test never reads the outcome.
    m_started.push_back(attempt.outcome);
    attempt.page = parse_url(m_opener.wait_for_url(index));
    EXPECT_NE(attempt.page.port, 0) << "not a sign-in address: " << m_opener.wait_for_url(index);
    return attempt;
}

void SignInServerTest::load_page(OpenedPage& page)
{
    // A GET without a cookie, as a first load; the server hands out the cookie only on that load.
    const auto answer = http_exchange(page.port, request("GET", page.address_target(), page.port));
    const ParsedAnswer parsed = parse_answer(answer.value_or(""));
    ASSERT_EQ(parsed.status_line, "HTTP/1.1 200 OK");
    page.state = state_in_page(parsed.body);
    ASSERT_EQ(page.state.size(), 32u) << "the page carries no state";
    const std::string set_cookie = parsed.header("Set-Cookie");
    // Keeps only name=value before the first ';', dropping Path, Max-Age and the flags, so
    // cookie_line can send it back.
    page.cookie = set_cookie.substr(0, set_cookie.find(';'));
    ASSERT_TRUE(page.cookie.starts_with("nimbradock_sign_in=")) << set_cookie;
}

void SignInServerTest::use_sdk_script(std::string script)
{
    // The sign-in holds a view of the script: it goes first.
    m_sign_in.reset();
    m_sdk_script = std::move(script);
    m_sign_in = make_sign_in();
}

// Ends every attempt a test left running, even one the dock can no longer reach, before the
// fixture waits for the attempts' threads.
void SignInServerTest::TearDown()
{
    m_clock->advance(kAttemptLifetime + 1s);
    for (const auto& outcome : m_started)
        outcome.wait();
}

void SignInServerTest::cancel_from_the_dock(std::shared_future<SignInOutcome>& outcome)
{
    m_sign_in->cancel();
    EXPECT_EQ(error_of(outcome), "cancelled");
}

FirebaseWebConfig SignInServerTest::config()
{
    return { "key", "demo.firebaseapp.com", "demo", "demo.appspot.com", "42", "1:42:web:1" };
}

// Gives up after kOutcomeWait with a marker error, so a stuck attempt fails the test instead of
// hanging it; a shared_future may be read again by later checks.
SignInOutcome SignInServerTest::outcome_of(const std::shared_future<SignInOutcome>& outcome)
{
    if (outcome.wait_for(kOutcomeWait) != std::future_status::ready)
        return std::unexpected("(still running)");
    return outcome.get();
}

std::string SignInServerTest::error_of(const std::shared_future<SignInOutcome>& outcome)
{
    const SignInOutcome result = outcome_of(outcome);
    // A success is turned into text with its JSON, so an equality check on an error shows what
    // actually arrived.
    return result ? "(succeeded: " + result->dump() + ")" : result.error();
}

std::string SignInServerTest::state_in_page(const std::string& html)
{
    static const std::regex kState(R"re(data-state="([^"]*)")re");
    std::smatch match;
    return std::regex_search(html, match, kState) ? match[1].str() : std::string();
}

std::string SignInServerTest::callback_body(const std::string& state, std::string_view tokens)
{
    // State "ab" with tokens "idToken":"t" gives {"state":"ab","idToken":"t"}; tokens must be JSON
    // members without braces.
    return R"({"state":")" + state + R"(",)" + std::string(tokens) + "}";
}

bool SignInServerTest::listener_gone(std::uint16_t port)
{
    // Polls up to 100 times, 20 ms apart (about two seconds), and returns true at the first
    // refused connection.
    for (int i = 0; i < 100; ++i) {
        if (!os::io::TcpStream::connect(os::io::LoopbackAddress::Ipv4, port))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

std::unique_ptr<BrowserSignIn> SignInServerTest::make_sign_in()
{
    // The script is handed over as a view of m_sdk_script, which is why use_sdk_script destroys
    // the sign-in before it replaces the string.
    return std::make_unique<BrowserSignIn>(BrowserSignInOptions { .clock = m_clock,
        .bind_listener = [this](auto address, auto port) { return m_bind(address, port); },
        .sdk_script = { m_sdk_script, {} } });
}

} // namespace nimbradock::browser_auth::testing
