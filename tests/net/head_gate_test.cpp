// The gate where new connections wait for their heads, over real loopback sockets: a head that
// has arrived is handed on, an idle socket is closed at the deadline or when the gate is full
// (the oldest first, never one whose head has arrived), and a head over the limit gets 431.
#include <thread>

#include <gtest/gtest.h>

#include "net/head_gate.h"

namespace nimbradock::net {
namespace {

using namespace std::chrono_literals;
using os::io::LoopbackAddress;
using os::io::ReceiveResult;
using os::io::TcpListener;
using os::io::TcpStream;

// Generous: it only keeps a broken build from hanging.
constexpr auto kPatience = 10s;

class HeadGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto listener = TcpListener::bind(LoopbackAddress::Ipv4, 0);
        ASSERT_TRUE(listener) << listener.error();
        m_listener = std::move(*listener);
        ASSERT_TRUE(m_listener.make_non_blocking());
        m_port = m_listener.local_port().value_or(0);
    }

    // A client connection, `sent` already on its way, and the server's side of it.
    std::pair<TcpStream, TcpStream> connect(std::string_view sent = {})
    {
        auto client = TcpStream::connect(LoopbackAddress::Ipv4, m_port);
        EXPECT_TRUE(client);
        if (!client)
            return {};
        EXPECT_TRUE(client->send_all(sent));
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < until) {
            auto accepted = m_listener.accept();
            if (accepted.kind == os::io::AcceptResult::Kind::Accepted) {
                // Loopback bytes sent before the accept are there by now; a moment more for a big send.
                std::this_thread::sleep_for(20ms);
                return { std::move(*client), std::move(accepted.stream) };
            }
            std::this_thread::sleep_for(2ms);
        }
        ADD_FAILURE() << "no connection accepted";
        return {};
    }

    // What the client gets until the server closes its side.
    static std::string read_until_closed(TcpStream& client)
    {
        client.set_receive_timeout(kPatience);
        std::string received;
        std::array<char, 4096> chunk {};
        for (;;) {
            const ReceiveResult result = client.receive(chunk);
            if (result.kind != ReceiveResult::Kind::Data)
                return received;
            received.append(chunk.data(), result.size);
        }
    }

    static bool closed_by_server(TcpStream& client)
    {
        client.set_receive_timeout(kPatience);
        std::array<char, 16> chunk {};
        const ReceiveResult result = client.receive(chunk);
        return result.kind == ReceiveResult::Kind::Closed || result.kind == ReceiveResult::Kind::Failed;
    }

    TcpListener m_listener;
    std::uint16_t m_port = 0;
};

TEST_F(HeadGateTest, ACompleteHeadIsHandedOnWithTheBytesAfterIt)
{
    HeadGate gate(GateLimits { .waiting_cap = 4, .head_limit = 1024, .head_deadline = 2000ms });
    auto [client, server] = connect("GET / HTTP/1.1\r\nHost: x\r\n\r\nmore");
    const auto now = std::chrono::steady_clock::now();
    gate.admit(std::move(server), now);
    gate.poll(now);
    auto arrived = gate.take();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->received.head, "GET / HTTP/1.1\r\nHost: x");
    EXPECT_EQ(arrived->received.rest, "more");
    EXPECT_EQ(gate.size(), 0u);
}

TEST_F(HeadGateTest, AnIdleSocketIsClosedAtTheHeadDeadline)
{
    HeadGate gate(GateLimits { .waiting_cap = 4, .head_limit = 1024, .head_deadline = 2000ms });
    auto [client, server] = connect("GET / HTTP/1.1\r\n");
    const auto accepted = std::chrono::steady_clock::now();
    gate.admit(std::move(server), accepted);
    gate.poll(accepted + 1900ms);
    EXPECT_EQ(gate.size(), 1u) << "closed before its deadline";
    gate.poll(accepted + 2000ms);
    EXPECT_EQ(gate.size(), 0u);
    EXPECT_FALSE(gate.take());
    EXPECT_TRUE(closed_by_server(client));
}

// The first connection's head has arrived, the second is idle: when a third comes to a full
// gate, the idle one goes, although the complete one is older.
TEST_F(HeadGateTest, AFullGateClosesTheOldestSocketWithoutItsHead)
{
    HeadGate gate(GateLimits { .waiting_cap = 2, .head_limit = 1024, .head_deadline = 2000ms });
    auto [complete_client, complete] = connect("GET /first HTTP/1.1\r\n\r\n");
    auto [idle_client, idle] = connect();
    auto [late_client, late] = connect();
    const auto now = std::chrono::steady_clock::now();
    gate.admit(std::move(complete), now);
    gate.admit(std::move(idle), now);
    gate.admit(std::move(late), now);
    EXPECT_EQ(gate.size(), 2u);
    EXPECT_TRUE(closed_by_server(idle_client));
    auto arrived = gate.take();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->received.head, "GET /first HTTP/1.1");

    // Then the oldest idle one, the late one, goes for a newer one.
    auto [newer_client, newer] = connect();
    auto [newest_client, newest] = connect();
    gate.admit(std::move(newer), now);
    gate.admit(std::move(newest), now);
    EXPECT_EQ(gate.size(), 2u);
    EXPECT_TRUE(closed_by_server(late_client));
}

TEST_F(HeadGateTest, AHeadOverTheLimitIsAnswered431)
{
    HeadGate gate(GateLimits { .waiting_cap = 4, .head_limit = 1024, .head_deadline = 2000ms });
    auto [client, server] = connect("GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n");
    const auto now = std::chrono::steady_clock::now();
    gate.admit(std::move(server), now);
    client.shutdown_send();
    std::string answer;
    std::thread reader([&client = client, &answer] { answer = read_until_closed(client); });
    for (int round = 0; round < 200 && gate.size() > 0; ++round) {
        gate.poll(std::chrono::steady_clock::now());
        std::this_thread::sleep_for(10ms);
    }
    reader.join();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 431 Request Header Fields Too Large\r\n")) << answer;
    EXPECT_FALSE(gate.take());
}

} // namespace
} // namespace nimbradock::net
