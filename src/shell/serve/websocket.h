#pragma once
// The WebSocket protocol (RFC 6455) as far as the page's channel needs it: the handshake's accept
// value, the server's frames, and a reader for the client's frames that enforces what a server
// must (masked frames, no extensions, whole control frames, valid UTF-8 text) and bounds every
// message. Binary messages have no use on this channel and close it as unsupported data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbradock::shell::serve {

inline constexpr std::size_t kMaxMessageBytes = std::size_t { 1 } << 20; // a whole message, fragments joined

// Close codes.
inline constexpr std::uint16_t kCloseNormal = 1000;
inline constexpr std::uint16_t kCloseGoingAway = 1001;
inline constexpr std::uint16_t kCloseProtocolError = 1002;
inline constexpr std::uint16_t kCloseUnsupportedData = 1003;
inline constexpr std::uint16_t kCloseInvalidText = 1007;
inline constexpr std::uint16_t kCloseTooBig = 1009;

enum class Opcode : std::uint8_t { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

// True when `key` (Sec-WebSocket-Key) is the Base64 of 16 bytes, as the protocol requires.
bool is_valid_websocket_key(std::string_view key);

// Sec-WebSocket-Accept for a client's key: Base64 of the SHA-1 of the key and the protocol's GUID.
std::string websocket_accept_value(std::string_view key);

// One final, unmasked frame as a server sends it.
std::string encode_frame(Opcode opcode, std::string_view payload);
// A close frame with its code and a short reason.
std::string encode_close(std::uint16_t code, std::string_view reason = {});

// What the client sent, one whole message at a time.
struct ClientMessage {
    enum class Kind {
        Text, // `payload` is valid UTF-8
        Ping, // answer with a pong carrying `payload`
        Pong,
        Close, // the client closes with `close_code`; answer with a close and end
        Failed, // the client broke the protocol: close with `close_code` and end
    };
    Kind kind = Kind::Failed;
    std::string payload;
    std::uint16_t close_code = kCloseNormal;
};

// Takes the client's bytes as they arrive and hands out whole messages. After a Close or a Failed
// message it hands out nothing more.
class FrameReader {
public:
    void feed(std::string_view bytes);
    // The next whole message, or nothing until more bytes come.
    std::optional<ClientMessage> next();
    // Bytes taken but not yet handed out (bounded by one frame header and kMaxMessageBytes).
    std::size_t buffered() const { return m_buffer.size() - m_read; }

private:
    std::optional<ClientMessage> fail(std::uint16_t code);
    std::optional<ClientMessage> control(Opcode opcode, std::string payload);

    std::string m_buffer;
    std::size_t m_read = 0; // bytes of m_buffer already parsed
    std::string m_message; // the fragments of a text message so far
    bool m_in_message = false;
    bool m_ended = false;
};

} // namespace nimbradock::shell::serve
