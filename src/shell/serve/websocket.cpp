#include "shell/serve/websocket.h"

#include <array>
#include <span>
#include <utility>

#include "imaging/base64.h"
#include "net/utf8_text.h"
#include "shell/serve/sha1.h"

namespace nimbradock::shell::serve {
namespace {

constexpr std::string_view kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kMaxControlPayload = 125;
constexpr std::uint8_t kFin = 0x80;
constexpr std::uint8_t kReservedBits = 0x70;
constexpr std::uint8_t kMaskBit = 0x80;

bool is_valid_text(std::string_view text)
{
    return net::to_valid_utf8(text) == text;
}

// Close codes a peer may send (1004-1006 and 1015 are reserved for reports, never sent).
bool is_sendable_close_code(std::uint16_t code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

} // namespace

bool is_valid_websocket_key(std::string_view key)
{
    auto bytes = imaging::base64_decode(key);
    return bytes && bytes->size() == kKeyBytes;
}

std::string websocket_accept_value(std::string_view key)
{
    const Sha1Digest digest = sha1(std::string(key) + std::string(kHandshakeGuid));
    return imaging::base64_encode(digest);
}

std::string encode_frame(Opcode opcode, std::string_view payload)
{
    std::string frame;
    frame.reserve(payload.size() + 10);
    frame.push_back(static_cast<char>(kFin | static_cast<std::uint8_t>(opcode)));
    const std::uint64_t size = payload.size();
    if (size < 126) {
        frame.push_back(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    frame.append(payload);
    return frame;
}

std::string encode_close(std::uint16_t code, std::string_view reason)
{
    std::string payload;
    payload.push_back(static_cast<char>(code >> 8));
    payload.push_back(static_cast<char>(code & 0xFF));
    payload.append(reason.substr(0, kMaxControlPayload - 2));
    return encode_frame(Opcode::Close, payload);
}

void FrameReader::feed(std::string_view bytes)
{
    if (m_ended)
        return;
    // Parsed bytes are dropped before new ones come, so the buffer holds at most one frame.
    m_buffer.erase(0, m_read);
    m_read = 0;
    m_buffer.append(bytes);
}

std::optional<ClientMessage> FrameReader::fail(std::uint16_t code)
{
    m_ended = true;
    m_buffer.clear();
    m_read = 0;
    m_message.clear();
    return ClientMessage { .kind = ClientMessage::Kind::Failed, .payload = {}, .close_code = code };
}

std::optional<ClientMessage> FrameReader::next()
{
    while (!m_ended) {
        const std::string_view rest = std::string_view(m_buffer).substr(m_read);
        if (rest.size() < 2)
            return std::nullopt;
        const auto first = static_cast<std::uint8_t>(rest[0]);
        const auto second = static_cast<std::uint8_t>(rest[1]);
        const bool fin = (first & kFin) != 0;
        const auto opcode = static_cast<Opcode>(first & 0x0F);
        if ((first & kReservedBits) != 0 || (second & kMaskBit) == 0)
            return fail(kCloseProtocolError); // no extension was agreed; clients must mask
        std::size_t header = 2;
        std::uint64_t size = second & 0x7F;
        if (size == 126 || size == 127) {
            const std::size_t extra = size == 126 ? 2 : 8;
            if (rest.size() < header + extra)
                return std::nullopt;
            size = 0;
            for (std::size_t i = 0; i < extra; ++i)
                size = (size << 8) | static_cast<std::uint8_t>(rest[header + i]);
            header += extra;
        }
        const bool is_control = (static_cast<std::uint8_t>(opcode) & 0x08) != 0;
        if (is_control && (!fin || size > kMaxControlPayload))
            return fail(kCloseProtocolError);
        if (size > kMaxMessageBytes || (!is_control && m_message.size() + size > kMaxMessageBytes))
            return fail(kCloseTooBig);
        const std::size_t frame_size = header + 4 + static_cast<std::size_t>(size);
        if (rest.size() < frame_size)
            return std::nullopt;

        const std::string_view mask = rest.substr(header, 4);
        std::string payload(rest.substr(header + 4, static_cast<std::size_t>(size)));
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
        m_read += frame_size;

        switch (opcode) {
        case Opcode::Text:
        case Opcode::Continuation:
            if ((opcode == Opcode::Text) == m_in_message)
                return fail(kCloseProtocolError); // a new message inside one, or a fragment of none
            m_in_message = !fin;
            m_message += payload;
            if (!fin)
                continue;
            if (!is_valid_text(m_message))
                return fail(kCloseInvalidText);
            return ClientMessage { .kind = ClientMessage::Kind::Text, .payload = std::exchange(m_message, {}) };
        case Opcode::Binary:
            return fail(kCloseUnsupportedData);
        case Opcode::Close:
        case Opcode::Ping:
        case Opcode::Pong:
            return control(opcode, std::move(payload));
        default:
            return fail(kCloseProtocolError);
        }
    }
    return std::nullopt;
}

std::optional<ClientMessage> FrameReader::control(Opcode opcode, std::string payload)
{
    if (opcode == Opcode::Ping)
        return ClientMessage { .kind = ClientMessage::Kind::Ping, .payload = std::move(payload) };
    if (opcode == Opcode::Pong)
        return ClientMessage { .kind = ClientMessage::Kind::Pong, .payload = std::move(payload) };
    // A close carries nothing, or a code and a UTF-8 reason.
    std::uint16_t code = kCloseNormal;
    if (payload.size() == 1)
        return fail(kCloseProtocolError);
    if (payload.size() >= 2) {
        code = static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(payload[0]) << 8 | static_cast<std::uint8_t>(payload[1]));
        if (!is_sendable_close_code(code))
            return fail(kCloseProtocolError);
        if (!is_valid_text(std::string_view(payload).substr(2)))
            return fail(kCloseInvalidText);
    }
    m_ended = true;
    return ClientMessage { .kind = ClientMessage::Kind::Close, .payload = {}, .close_code = code };
}

} // namespace nimbradock::shell::serve
