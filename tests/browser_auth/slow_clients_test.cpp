// Clients that are slow on purpose, over real loopback sockets: a request has a total deadline
// however its bytes trickle in, an answer has one however slowly it is taken, and slow or idle
// clients on both listeners leave room for the page's own requests.
#include <thread>

#include <gtest/gtest.h>

#include "idle_sockets.h"
#include "ipv6_loopback.h"
#include "sign_in_fixture.h"

namespace nimbradock::browser_auth::testing {
namespace {

using namespace std::chrono_literals;
using os::io::LoopbackAddress;

constexpr auto kDripInterval = 100ms;

// Sends a request one byte at a time and never finishes its head. Notes when the server closes
// the connection, and whether `last_step` was set by then (an attempt that ends closes it).
class Dripper {
public:
    Dripper(LoopbackAddress address, const OpenedPage& page, const std::atomic<bool>& last_step)
        : m_last_step(last_step)
        , m_request("GET " + page.address_target() + " HTTP/1.1\r\nHost: localhost:" + std::to_string(page.port)
              + "\r\nX-Slow: ")
    {
        auto stream = os::io::TcpStream::connect(address, page.port);
        if (!stream)
            return;
        m_stream = std::move(*stream);
        m_thread = std::thread([this] { drip(); });
    }
    Dripper(const Dripper&) = delete;
    Dripper& operator=(const Dripper&) = delete;
    ~Dripper()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    bool connected() const { return m_thread.joinable(); }
    bool closed_before_last_step() const { return m_closed_before_last_step; }

    // True once the server closed the connection, within `bound`.
    bool wait_closed(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, bound, [this] { return m_closed; });
    }
    std::string received()
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void drip()
    {
        for (std::size_t sent = 0; !m_stop; ++sent) {
            const char byte = sent < m_request.size() ? m_request[sent] : 'a';
            bool closed = !m_stream.send_all(std::string_view(&byte, 1));
            while (!closed && m_stream.wait(os::io::Readiness::Readable, kDripInterval) == os::io::WaitResult::Ready) {
                std::array<char, 256> chunk {};
                const auto result = m_stream.receive(chunk);
                if (result.kind != os::io::ReceiveResult::Kind::Data) {
                    closed = true;
                    break;
                }
                const std::lock_guard lock(m_mutex);
                m_received.append(chunk.data(), result.size);
            }
            if (closed) {
                const std::lock_guard lock(m_mutex);
                m_closed = true;
                m_closed_before_last_step = !m_last_step.load();
                m_changed.notify_all();
                return;
            }
        }
    }

    const std::atomic<bool>& m_last_step;
    const std::string m_request;
    os::io::TcpStream m_stream;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    std::atomic<bool> m_closed_before_last_step { false };
    std::string m_received;
};

// Ends a test that ran its drippers on the IPv4 listener only for want of ::1 on this machine.
#define NIMBRADOCK_REQUIRE_BOTH_LISTENERS_TRIED()                                                                      \
    do {                                                                                                               \
        if (const auto missing = ipv6_loopback_missing())                                                              \
            NIMBRADOCK_SKIP_OR_FAIL(*missing + "; only the IPv4 listener was tried");                                  \
    } while (false)

std::vector<std::unique_ptr<Dripper>> drippers_on_both_listeners(
    const OpenedPage& page, const std::atomic<bool>& last_step, int per_listener)
{
    std::vector<LoopbackAddress> addresses = { LoopbackAddress::Ipv4 };
    if (!ipv6_loopback_missing())
        addresses.push_back(LoopbackAddress::Ipv6);
    std::vector<std::unique_ptr<Dripper>> drippers;
    for (const LoopbackAddress address : addresses) {
        for (int i = 0; i < per_listener; ++i)
            drippers.push_back(std::make_unique<Dripper>(address, page, last_step));
    }
    return drippers;
}

// The drippers connect first, so each listener takes them before the page's own requests; a
// listener that served one connection at a time, or restarted a time-out with every byte,
// would never get to the page.
TEST_F(SignInServerTest, DrippingClientsOnBothListenersDoNotHoldUpTheSignIn)
{
    auto [page, outcome] = start_attempt();
    std::atomic<bool> last_step { false };
    const auto drippers = drippers_on_both_listeners(page, last_step, 2);
    for (const auto& dripper : drippers)
        ASSERT_TRUE(dripper->connected());

    load_page(page);
    last_step = true;
    const auto answer = http_exchange(page.port,
        request("POST", "/callback", page.port, callback_body(page.state, R"("idToken":"id")"), page.cookie_line()));
    EXPECT_EQ(parse_answer(answer.value_or("")).body, R"({"ok":true})");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["idToken"], "id");
    for (const auto& dripper : drippers)
        EXPECT_FALSE(dripper->closed_before_last_step()) << "the sign-in waited for a dripper to be dropped";
    NIMBRADOCK_REQUIRE_BOTH_LISTENERS_TRIED();
}

TEST_F(SignInServerTest, DrippingClientIsDroppedAtItsDeadlineWithoutAnAnswer)
{
    auto [page, outcome] = start_attempt();
    const std::atomic<bool> last_step { false };
    Dripper dripper(LoopbackAddress::Ipv4, page, last_step);
    ASSERT_TRUE(dripper.connected());
    // It sends a byte every 100 ms throughout; only a deadline for the whole head ends it.
    EXPECT_TRUE(dripper.wait_closed(kRequestDeadline * 3));
    EXPECT_EQ(dripper.received(), "");
    EXPECT_EQ(outcome.wait_for(0ms), std::future_status::timeout) << "the attempt ended";
    cancel_from_the_dock(outcome);
}

TEST_F(SignInServerTest, SilentClientIsDroppedWhileOthersAreServed)
{
    auto [page, outcome] = start_attempt();
    auto silent = os::io::TcpStream::connect(LoopbackAddress::Ipv4, page.port);
    ASSERT_TRUE(silent);

    const auto answer = http_exchange(page.port, request("GET", page.address_target(), page.port));
    EXPECT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(silent->wait(os::io::Readiness::Readable, 0ms), os::io::WaitResult::TimedOut)
        << "the silent client was dropped before the page was served";
    EXPECT_EQ(read_until_closed(*silent, 10s), ""); // closed without an answer
    cancel_from_the_dock(outcome);
}

// An attempt that ends, from the dock here, ends its connections with it rather than at their
// deadlines, and the sign-in's threads are all gone when it is destroyed.
TEST_F(SignInServerTest, CancelEndsTheConnectionsBeingServed)
{
    auto [page, outcome] = start_attempt();
    const std::atomic<bool> last_step { false };
    const auto drippers = drippers_on_both_listeners(page, last_step, 2);
    for (const auto& dripper : drippers)
        ASSERT_TRUE(dripper->connected());
    cancel_from_the_dock(outcome);
    for (const auto& dripper : drippers)
        EXPECT_TRUE(dripper->wait_closed(kRequestDeadline / 2));
    m_sign_in.reset();
    EXPECT_TRUE(listener_gone(page.port));
    NIMBRADOCK_REQUIRE_BOTH_LISTENERS_TRIED();
}

// The page is made far bigger than the system's socket buffers; a client that takes none of it
// for longer than the answer's deadline gets what was buffered, and then the end.
TEST_F(SignInServerTest, ClientThatDoesNotReadIsCutOffAtTheAnswerDeadline)
{
    use_sdk_script(std::string(32 * 1024 * 1024, ' '));
    auto [page, outcome] = start_attempt();
    auto stream = os::io::TcpStream::connect(LoopbackAddress::Ipv4, page.port);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->send_all(request("GET", page.address_target(), page.port)));
    std::this_thread::sleep_for(kAnswerDeadline + 1s);

    const std::string answer = read_until_closed(*stream, 10s);
    const ParsedAnswer parsed = parse_answer(answer);
    EXPECT_EQ(parsed.status_line, "HTTP/1.1 200 OK");
    EXPECT_LT(parsed.body.size(), std::stoul(parsed.header("Content-Length")));
    EXPECT_EQ(outcome.wait_for(0ms), std::future_status::timeout) << "the attempt ended";
    cancel_from_the_dock(outcome);
}

// Sockets that never send a head, reopened as the server closes them, take none of the
// listener's threads: the page loads again and again, and the sign-in completes.
TEST_F(SignInServerTest, IdleSocketsDoNotKeepTheSignInOut)
{
    auto [page, outcome] = start_attempt();
    net::testing::IdleSockets idle(LoopbackAddress::Ipv4, page.port, 40);
    ASSERT_TRUE(idle.wait_all_open());

    load_page(page);
    for (int load = 0; load < 8; ++load) {
        const auto answer
            = http_exchange(page.port, request("GET", page.address_target(), page.port, {}, page.cookie_line()));
        ASSERT_EQ(parse_answer(answer.value_or("")).status_line, "HTTP/1.1 200 OK") << "load " << load;
    }
    const auto answer = http_exchange(page.port,
        request("POST", "/callback", page.port, callback_body(page.state, R"("idToken":"id")"), page.cookie_line()));
    EXPECT_EQ(parse_answer(answer.value_or("")).body, R"({"ok":true})");
    const auto result = outcome_of(outcome);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["idToken"], "id");
    EXPECT_GT(idle.closed_by_server(), 0u) << "more idle sockets than the listener holds were all kept";
}

} // namespace
} // namespace nimbradock::browser_auth::testing
