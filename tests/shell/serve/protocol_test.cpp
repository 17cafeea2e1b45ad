// The pieces of the page server's protocol: SHA-1, the WebSocket handshake and frames.
#include <string>

#include <gtest/gtest.h>

#include "shell/serve/sha1.h"
#include "shell/serve/websocket.h"
#include "ws_test_client.h"

namespace nimbradock::shell::serve {
namespace {

std::string hex(const Sha1Digest& digest)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

TEST(Sha1, KnownDigestsAcrossTheBlockBoundaries)
{
    const std::pair<std::string, const char*> cases[] = {
        { "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a" },
        { std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699" },
        { std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5" },
        { std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d" },
        { std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
    };
    for (const auto& [data, digest] : cases)
        EXPECT_EQ(hex(sha1(data)), digest) << data.size() << " bytes";
}

TEST(WebSocket, HandshakeAcceptValue)
{
    // The example of the protocol's own description.
    EXPECT_EQ(websocket_accept_value("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_TRUE(is_valid_websocket_key("dGhlIHNhbXBsZSBub25jZQ=="));
    for (const char* bad : { "", "dGhlIHNhbXBsZQ==", "dGhlIHNhbXBsZSBub25jZSE=", "not base64 at all!!!!!" })
        EXPECT_FALSE(is_valid_websocket_key(bad)) << bad;
}

TEST(WebSocket, ServerFramesUseTheShortestLength)
{
    const std::pair<std::size_t, std::size_t> cases[]
        = { { 0, 2 }, { 125, 2 }, { 126, 4 }, { 65535, 4 }, { 65536, 10 } };
    for (const auto& [size, header] : cases) {
        const std::string frame = encode_frame(Opcode::Text, std::string(size, 'x'));
        EXPECT_EQ(frame.size(), size + header) << size;
        EXPECT_EQ(static_cast<std::uint8_t>(frame[0]), 0x81) << size;
        EXPECT_EQ(static_cast<std::uint8_t>(frame[1]) & 0x80, 0) << "servers never mask";
    }
    EXPECT_EQ(encode_close(kCloseGoingAway, "bye"),
        std::string("\x88\x05\x03\xe9"
                    "bye",
            7));
}

struct ReaderCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> expected; // "text:PAYLOAD", "ping:..", "pong", "close:CODE", "failed:CODE"
};

std::string describe(const ClientMessage& message)
{
    switch (message.kind) {
    case ClientMessage::Kind::Text:
        return "text:" + message.payload;
    case ClientMessage::Kind::Ping:
        return "ping:" + message.payload;
    case ClientMessage::Kind::Pong:
        return "pong";
    case ClientMessage::Kind::Close:
        return "close:" + std::to_string(message.close_code);
    case ClientMessage::Kind::Failed:
        return "failed:" + std::to_string(message.close_code);
    }
    return "?";
}

TEST(WebSocket, FrameReaderEnforcesWhatAServerMust)
{
    using testing::client_frame;
    const std::string big(kMaxMessageBytes + 1, 'x');
    const ReaderCase cases[] = {
        { "one text", client_frame(0x1, "hello"), { "text:hello" } },
        { "two texts in one read", client_frame(0x1, "a") + client_frame(0x1, "b"), { "text:a", "text:b" } },
        { "fragments with a ping between",
            client_frame(0x1, "hel", false) + client_frame(0x9, "p") + client_frame(0x0, "lo"),
            { "ping:p", "text:hello" } },
        { "a 16-bit length", client_frame(0x1, std::string(300, 'y')), { "text:" + std::string(300, 'y') } },
        { "a pong is taken and ignored", client_frame(0xA, "") + client_frame(0x1, "x"), { "pong", "text:x" } },
        { "close with a code", client_frame(0x8, std::string("\x03\xe8", 2)), { "close:1000" } },
        { "close without a code", client_frame(0x8, ""), { "close:1000" } },
        { "nothing after a close", client_frame(0x8, "") + client_frame(0x1, "late"), { "close:1000" } },
        { "unmasked", std::string("\x81\x02hi", 4), { "failed:1002" } },
        { "a reserved bit", "\xC1" + client_frame(0x1, "x").substr(1), { "failed:1002" } },
        { "an unknown opcode", client_frame(0x3, "x"), { "failed:1002" } },
        { "binary", client_frame(0x2, "x"), { "failed:1003" } },
        { "text that is not UTF-8", client_frame(0x1, "\xff\xfe"), { "failed:1007" } },
        { "UTF-8 split across fragments is fine", client_frame(0x1, "\xc3", false) + client_frame(0x0, "\xa9"),
            { "text:\xc3\xa9" } },
        { "a continuation of nothing", client_frame(0x0, "x"), { "failed:1002" } },
        { "a new text inside a message", client_frame(0x1, "a", false) + client_frame(0x1, "b"), { "failed:1002" } },
        { "a fragmented ping", client_frame(0x9, "p", false), { "failed:1002" } },
        { "a ping of 126 bytes", client_frame(0x9, std::string(126, 'p')), { "failed:1002" } },
        { "a close of one byte", client_frame(0x8, "x"), { "failed:1002" } },
        { "a close with a reserved code", client_frame(0x8, std::string("\x03\xed", 2)), { "failed:1002" } },
        { "a message over the limit", client_frame(0x1, big), { "failed:1009" } },
        { "fragments over the limit",
            client_frame(0x1, big.substr(0, kMaxMessageBytes), false) + client_frame(0x0, "x"), { "failed:1009" } },
        { "a 64-bit length with the top bit set", std::string("\x81\xff\x80\x00\x00\x00\x00\x00\x00\x01", 10),
            { "failed:1009" } },
    };
    for (const ReaderCase& c : cases) {
        // Byte by byte and all at once must read the same.
        for (const bool bytewise : { false, true }) {
            FrameReader reader;
            std::vector<std::string> got;
            const auto drain = [&] {
                while (auto message = reader.next())
                    got.push_back(describe(*message));
            };
            if (bytewise) {
                for (char byte : c.bytes) {
                    reader.feed(std::string_view(&byte, 1));
                    drain();
                }
            } else {
                reader.feed(c.bytes);
                drain();
            }
            std::vector<std::string> shortened;
            for (const std::string& entry : got)
                shortened.push_back(entry.size() > 400 ? entry.substr(0, 40) + "..." : entry);
            std::vector<std::string> wanted;
            for (const std::string& entry : c.expected)
                wanted.push_back(entry.size() > 400 ? entry.substr(0, 40) + "..." : entry);
            EXPECT_EQ(shortened, wanted) << c.what << (bytewise ? " (byte by byte)" : "");
        }
    }
}

} // namespace
} // namespace nimbradock::shell::serve
