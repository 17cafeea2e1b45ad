// The page server over real loopback sockets: the page's assets, the channel's handshake and
// guard, messages both ways, and the ways a channel ends.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

#include <gtest/gtest.h>

#include "idle_sockets.h"
#include "shell/serve/page_server.h"
#include "ws_test_client.h"

namespace nimbradock::shell::serve {
namespace {

using testing::channel_request;
using testing::client_frame;
using testing::TestClient;

constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";

// A server whose channel answers each text with "echo:" and the text, or, once m_hold is set,
// holds each message with its slot until the test answers it.
class PageServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(0); }

    void start(std::uint16_t port)
    {
        auto started = PageServer::start(
            os::io::LoopbackAddress::Ipv4, port, std::string(kKey),
            [this](const std::shared_ptr<PageConnection>& from, std::string text, CommandSlot slot) {
                if (!m_hold) {
                    from->send_text("echo:" + text);
                    return;
                }
                std::lock_guard lock(m_held_mutex);
                m_held.push_back(Held { from, std::move(text), std::move(slot) });
                m_most_held = std::max(m_most_held, m_held.size());
                m_held_changed.notify_all();
            },
            [this](const std::string& line) {
                std::lock_guard lock(m_log_mutex);
                m_log.push_back(line);
            });
        ASSERT_TRUE(started) << started.error();
        m_server = std::move(*started);
    }

    std::uint16_t port() const { return m_server->port(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
    std::string target() const { return "/channel?key=" + std::string(kKey); }
    std::string page_request() const
    {
        return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n\r\n";
    }

    // An open channel: the handshake answered with 101.
    std::unique_ptr<TestClient> open_channel()
    {
        auto client = std::make_unique<TestClient>(port());
        client->send(channel_request(port(), target(), origin()));
        auto head = client->read_head();
        EXPECT_TRUE(head && head->starts_with("HTTP/1.1 101 ")) << head.value_or("(no answer)");
        EXPECT_NE(head.value_or("").find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);
        return client;
    }

    std::vector<std::string> log()
    {
        std::lock_guard lock(m_log_mutex);
        return m_log;
    }

    // Waits until at least `count` messages are held (false when that does not happen in time).
    bool wait_until_held(std::size_t count)
    {
        std::unique_lock lock(m_held_mutex);
        return m_held_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_held.size() >= count; });
    }

    // Answers every held message and frees its slot; how many were answered.
    std::size_t answer_held()
    {
        std::deque<Held> taken;
        {
            std::lock_guard lock(m_held_mutex);
            taken.swap(m_held);
        }
        for (Held& held : taken) {
            held.from->send_text("echo:" + held.text);
            held.slot.reset();
        }
        return taken.size();
    }

    std::size_t most_held()
    {
        std::lock_guard lock(m_held_mutex);
        return m_most_held;
    }

    struct Held {
        std::shared_ptr<PageConnection> from;
        std::string text;
        CommandSlot slot;
    };

    std::atomic<bool> m_hold { false };
    std::mutex m_held_mutex;
    std::condition_variable m_held_changed;
    std::deque<Held> m_held;
    std::size_t m_most_held = 0;

    std::unique_ptr<PageServer> m_server;
    std::mutex m_log_mutex;
    std::vector<std::string> m_log;
};

TEST_F(PageServerTest, ServesThePageAndNothingElse)
{
    struct Case {
        std::string request;
        const char* status_line;
    };
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
    const Case cases[] = {
        { "GET /?key=" + std::string(kKey) + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK" },
        { "GET /index.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK" },
        { "GET /missing.js HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found" },
        { "GET /../etc/passwd HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found" },
        { "POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed" },
        { "GET / HTTP/1.1\r\nHost: evil.example:80\r\n\r\n", "HTTP/1.1 403 Forbidden" },
        { "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden" },
        { "nonsense\r\n\r\n", "HTTP/1.1 400 Bad Request" },
    };
    for (const Case& c : cases) {
        TestClient client(port());
        client.send(c.request);
        const std::string answer = client.read_to_end();
        EXPECT_TRUE(answer.starts_with(c.status_line)) << c.request << "\n-> " << answer.substr(0, 200);
        EXPECT_NE(answer.find("Referrer-Policy: no-referrer\r\n"), std::string::npos) << "the key stays in its page";
        EXPECT_NE(answer.find("X-Frame-Options: DENY\r\n"), std::string::npos);
    }
    TestClient client(port());
    client.send("GET / HTTP/1.1\r\n" + host + "\r\n");
    const std::string page = client.read_to_end();
    EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos);
    EXPECT_NE(page.find("<html"), std::string::npos) << page.substr(0, 300);
}

TEST_F(PageServerTest, RefusedHandshakesNeverOpenTheChannel)
{
    struct Case {
        const char* what;
        std::string request;
        const char* status_line;
    };
    const Case cases[] = {
        { "another origin", channel_request(port(), target(), "http://evil.example"), "HTTP/1.1 403 Forbidden" },
        { "no origin", channel_request(port(), target(), ""), "HTTP/1.1 403 Forbidden" },
        { "no key", channel_request(port(), "/channel", origin()), "HTTP/1.1 403 Forbidden" },
        { "a wrong key", channel_request(port(), "/channel?key=ffeeddccbbaa99887766554433221100", origin()),
            "HTTP/1.1 403 Forbidden" },
    };
    for (const Case& c : cases) {
        TestClient client(port());
        // A frame right behind the head must not be read either.
        client.send(c.request + client_frame(0x1, R"({"id":1,"cmd":"get_windows","args":{}})"));
        const std::string answer = client.read_to_end();
        EXPECT_TRUE(answer.starts_with(c.status_line)) << c.what << ": " << answer.substr(0, 120);
        EXPECT_EQ(answer.find("echo:"), std::string::npos) << c.what;
    }
    const auto lines = log();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "refused a channel request: the request carries no key");
    EXPECT_EQ(lines[3], "refused a channel request: the request carries a wrong key");
}

TEST_F(PageServerTest, MessagesTravelBothWays)
{
    auto client = open_channel();
    client->send(client_frame(0x1, "one") + client_frame(0x9, "are you there"));
    auto echo = client->read_frame();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->opcode, 0x1);
    EXPECT_EQ(echo->payload, "echo:one");
    auto pong = client->read_frame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, 0xA);
    EXPECT_EQ(pong->payload, "are you there");

    // A long message in fragments, and a broadcast as events go out.
    const std::string long_text(70000, 'z');
    client->send(client_frame(0x1, long_text.substr(0, 40000), false) + client_frame(0x0, long_text.substr(40000)));
    auto long_echo = client->read_frame();
    ASSERT_TRUE(long_echo);
    EXPECT_EQ(long_echo->payload, "echo:" + long_text);
    m_server->broadcast(R"({"emit":["os-windows-changed",{}]})");
    auto event = client->read_frame();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->payload, R"({"emit":["os-windows-changed",{}]})");

    client->send(client_frame(0x8, std::string("\x03\xe8", 2)));
    auto close = client->read_frame();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->opcode, 0x8);
    EXPECT_EQ(close->payload.substr(0, 2), std::string("\x03\xe8", 2));
    EXPECT_FALSE(client->read_frame()) << "the server closes the connection after its close";
}

TEST_F(PageServerTest, AProtocolBreachClosesTheChannel)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::uint16_t code;
    };
    const Case cases[] = {
        { "an unmasked frame", std::string("\x81\x02hi", 4), 1002 },
        { "binary data", client_frame(0x2, "\x01\x02"), 1003 },
        { "text that is not UTF-8", client_frame(0x1, "\xc3\x28"), 1007 },
    };
    for (const Case& c : cases) {
        auto client = open_channel();
        client->send(c.bytes);
        auto close = client->read_frame();
        ASSERT_TRUE(close) << c.what;
        EXPECT_EQ(close->opcode, 0x8) << c.what;
        ASSERT_GE(close->payload.size(), 2u) << c.what;
        EXPECT_EQ(
            static_cast<std::uint8_t>(close->payload[0]) << 8 | static_cast<std::uint8_t>(close->payload[1]), c.code)
            << c.what;
        EXPECT_FALSE(client->read_frame()) << c.what;
    }
}

TEST_F(PageServerTest, StoppingSaysGoodbyeToEveryChannel)
{
    auto first = open_channel();
    auto second = open_channel();
    // Both channels are registered once their handshakes are answered.
    first->send(client_frame(0x1, "x"));
    ASSERT_TRUE(first->read_frame());
    second->send(client_frame(0x1, "y"));
    ASSERT_TRUE(second->read_frame());
    m_server->stop();
    for (auto* client : { first.get(), second.get() }) {
        auto close = client->read_frame();
        ASSERT_TRUE(close);
        EXPECT_EQ(close->payload.substr(0, 2), std::string("\x03\xe9", 2)) << "1001: going away";
    }
    EXPECT_FALSE(os::io::TcpStream::connect(os::io::LoopbackAddress::Ipv4, port())) << "no longer listening";
}

// A page that sends far more commands than are answered: the reader stops at the cap, and every
// command is answered, once and in order, as the page reads its answers.
TEST_F(PageServerTest, AFloodOfCommandsStopsTheReaderAtTheCap)
{
    m_hold = true;
    auto client = open_channel();
    constexpr int kSent = 300;
    std::string flood;
    for (int i = 0; i < kSent; ++i)
        flood += client_frame(0x1, "command " + std::to_string(i));
    client->send(flood);
    ASSERT_TRUE(wait_until_held(kMaxCommandsInFlight));
    // Nothing more is read while every slot is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(most_held(), kMaxCommandsInFlight);

    int answered = 0;
    while (answered < kSent) {
        const std::size_t batch = answer_held();
        for (std::size_t i = 0; i < batch; ++i, ++answered) {
            auto echo = client->read_frame();
            ASSERT_TRUE(echo) << "answer " << answered;
            ASSERT_EQ(echo->payload, "echo:command " + std::to_string(answered));
        }
        if (answered < kSent) {
            std::unique_lock lock(m_held_mutex);
            ASSERT_TRUE(m_held_changed.wait_for(lock, std::chrono::seconds(10), [&] { return !m_held.empty(); }))
                << "the reader went on after " << answered << " answers";
        }
    }
    EXPECT_LE(most_held(), kMaxCommandsInFlight);
    // Every slot is free again: the channel still answers at once.
    m_hold = false;
    client->send(client_frame(0x1, "after"));
    auto after = client->read_frame();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->payload, "echo:after");
}

// Readers waiting for slots end when the server stops, the page of one of them gone already.
TEST_F(PageServerTest, ReadersAtTheCapEndWhenTheServerStops)
{
    m_hold = true;
    auto client = open_channel();
    auto gone = open_channel();
    std::string flood;
    for (std::size_t i = 0; i < kMaxCommandsInFlight + 10; ++i)
        flood += client_frame(0x1, "c");
    client->send(flood);
    gone->send(flood);
    ASSERT_TRUE(wait_until_held(2 * kMaxCommandsInFlight));
    gone.reset();
    m_server->stop();
    auto close = client->read_frame();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->opcode, 0x8);
    EXPECT_EQ(close->payload.substr(0, 2), std::string("\x03\xe9", 2)) << "1001: going away";
    EXPECT_EQ(answer_held(), 2 * kMaxCommandsInFlight) << "answers to ended channels are dropped";
}

// The head is counted with its empty line; the limit is checked on every byte read, not
// before each read.
TEST_F(PageServerTest, AHeadOver16KiBIsRefusedWith431)
{
    struct Case {
        std::size_t size;
        const char* status_line;
    };
    const Case cases[] = {
        { kMaxHeadBytes - 1, "HTTP/1.1 200 OK" },
        { kMaxHeadBytes, "HTTP/1.1 200 OK" },
        { kMaxHeadBytes + 1, "HTTP/1.1 431 Request Header Fields Too Large" },
        { kMaxHeadBytes + 4096, "HTTP/1.1 431 Request Header Fields Too Large" },
    };
    const std::string start = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\nX-Pad: ";
    for (const Case& c : cases) {
        const std::string request = start + std::string(c.size - start.size() - 4, 'p') + "\r\n\r\n";
        ASSERT_EQ(request.size(), c.size);
        TestClient client(port());
        client.send(request);
        const std::string answer = client.read_to_end();
        EXPECT_TRUE(answer.starts_with(c.status_line)) << c.size << " bytes -> " << answer.substr(0, 120);
    }
}

// Sockets that never send their heads take no slot: the page loads every time, and the page's
// channel opens, while 40 of them are held open and reopened as the server closes them.
TEST_F(PageServerTest, IdleSocketsDoNotKeepThePageOut)
{
    net::testing::IdleSockets idle(os::io::LoopbackAddress::Ipv4, port(), 40);
    ASSERT_TRUE(idle.wait_all_open());
    for (int load = 0; load < 60; ++load) {
        TestClient client(port());
        client.send(page_request());
        const std::string answer = client.read_to_end();
        ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << "load " << load << ": " << answer.substr(0, 120);
    }
    auto channel = open_channel();
    channel->send(client_frame(0x1, "still here"));
    const auto echo = channel->read_frame();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->payload, "echo:still here");
    EXPECT_GT(idle.closed_by_server(), 0u) << "more idle sockets than the server holds were all kept";
}

// Connections of the last run still wait out TIME_WAIT on the port; the next run listens there
// all the same.
TEST_F(PageServerTest, StartsAgainOnTheSamePortRightAfterItStops)
{
    const std::uint16_t used = port();
    for (int i = 0; i < 3; ++i) {
        TestClient client(used);
        client.send(page_request());
        EXPECT_TRUE(client.read_to_end().starts_with("HTTP/1.1 200 OK"));
    }
    auto channel = open_channel();
    m_server->stop();
    EXPECT_TRUE(channel->read_frame()) << "the channel's goodbye";
    m_server.reset();

    start(used);
    ASSERT_TRUE(m_server);
    EXPECT_EQ(port(), used);
    TestClient client(used);
    client.send(page_request());
    EXPECT_TRUE(client.read_to_end().starts_with("HTTP/1.1 200 OK"));
}

} // namespace
} // namespace nimbradock::shell::serve
