#include "ws_test_client.h"

#include <array>

#include <gtest/gtest.h>

namespace nimbradock::shell::serve::testing {
namespace {

constexpr auto kReadTime = std::chrono::seconds(10);
constexpr std::string_view kMask = "\x37\xfa\x21\x3d";

} // namespace

std::string client_frame(std::uint8_t opcode, std::string_view payload, bool fin)
{
    std::string frame;
    frame.push_back(static_cast<char>((fin ? 0x80 : 0x00) | opcode));
    const std::uint64_t size = payload.size();
    if (size < 126) {
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    frame.append(kMask);
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame.push_back(static_cast<char>(payload[i] ^ kMask[i % 4]));
    return frame;
}

std::string channel_request(
    std::uint16_t port, std::string_view target, std::string_view origin, std::string_view extra)
{
    std::string request = "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    if (!origin.empty())
        request += "Origin: " + std::string(origin) + "\r\n";
    request += std::string(extra) + "\r\n";
    return request;
}

TestClient::TestClient(std::uint16_t port)
{
    auto stream = os::io::TcpStream::connect(os::io::LoopbackAddress::Ipv4, port);
    if (!stream) {
        ADD_FAILURE() << "cannot connect: " << stream.error();
        return;
    }
    m_stream = std::move(*stream);
    m_stream.set_receive_timeout(std::chrono::duration_cast<std::chrono::milliseconds>(kReadTime));
}

void TestClient::send(std::string_view bytes)
{
    EXPECT_TRUE(m_stream.send_all(bytes));
}

bool TestClient::fill(std::size_t wanted)
{
    std::array<char, 4096> buffer {};
    while (m_buffer.size() < wanted) {
        const auto received = m_stream.receive(buffer);
        if (received.kind != os::io::ReceiveResult::Kind::Data)
            return false;
        m_buffer.append(buffer.data(), received.size);
    }
    return true;
}

std::optional<std::string> TestClient::read_head()
{
    while (m_buffer.find("\r\n\r\n") == std::string::npos) {
        if (!fill(m_buffer.size() + 1))
            return std::nullopt;
    }
    const std::size_t end = m_buffer.find("\r\n\r\n");
    std::string head = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 4);
    return head;
}

std::string TestClient::read_to_end()
{
    while (fill(m_buffer.size() + 1)) { }
    return std::exchange(m_buffer, {});
}

std::optional<ServerFrame> TestClient::read_frame()
{
    if (!fill(2))
        return std::nullopt;
    ServerFrame frame { .opcode = static_cast<std::uint8_t>(m_buffer[0] & 0x0F), .payload = {} };
    std::size_t header = 2;
    std::uint64_t size = static_cast<std::uint8_t>(m_buffer[1]) & 0x7F;
    if (size >= 126) {
        const std::size_t extra = size == 126 ? 2 : 8;
        if (!fill(header + extra))
            return std::nullopt;
        size = 0;
        for (std::size_t i = 0; i < extra; ++i)
            size = (size << 8) | static_cast<std::uint8_t>(m_buffer[header + i]);
        header += extra;
    }
    if (!fill(header + size))
        return std::nullopt;
    frame.payload = m_buffer.substr(header, size);
    m_buffer.erase(0, header + size);
    return frame;
}

} // namespace nimbradock::shell::serve::testing
