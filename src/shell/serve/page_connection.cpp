#include "shell/serve/page_connection.h"

#include <array>
#include <chrono>

#include "net/timed_stream.h"

namespace nimbradock::shell::serve {
namespace {

using os::io::Readiness;
using os::io::ReceiveResult;
using os::io::WaitResult;

constexpr auto kReadSlice = std::chrono::milliseconds(200);

} // namespace

PageConnection::PageConnection(os::io::TcpStream stream, std::string early_bytes)
    : m_stream(std::move(stream))
    , m_early_bytes(std::move(early_bytes))
{
}

void PageConnection::run(const TextHandler& on_text, const std::atomic<bool>& stopping)
{
    FrameReader reader;
    reader.feed(m_early_bytes);
    m_early_bytes.clear();
    std::array<char, 8192> buffer {};
    while (!m_ended.load()) {
        if (stopping.load()) {
            finish(kCloseGoingAway);
            return;
        }
        // At the cap nothing is decoded or read: the page's bytes wait in the socket, then in the page.
        if (!wait_for_room())
            continue;
        if (auto message = reader.next()) {
            switch (message->kind) {
            case ClientMessage::Kind::Text:
                on_text(shared_from_this(), std::move(message->payload), take_slot());
                break;
            case ClientMessage::Kind::Ping:
                send_frame(encode_frame(Opcode::Pong, message->payload));
                break;
            case ClientMessage::Kind::Pong:
                break;
            case ClientMessage::Kind::Close:
            case ClientMessage::Kind::Failed:
                finish(message->close_code);
                return;
            }
            continue;
        }
        const ReceiveResult received = m_stream.receive(buffer);
        if (received.kind == ReceiveResult::Kind::Data) {
            reader.feed(std::string_view(buffer.data(), received.size));
            continue;
        }
        if (received.kind == ReceiveResult::Kind::Closed || received.kind == ReceiveResult::Kind::Failed)
            break;
        if (m_stream.wait(Readiness::Readable, kReadSlice) == WaitResult::Failed)
            break;
    }
    finish(kCloseGoingAway);
}

CommandSlot PageConnection::take_slot()
{
    {
        std::lock_guard lock(m_in_flight->mutex);
        ++m_in_flight->count;
    }
    return CommandSlot(m_in_flight.get(), [in_flight = m_in_flight](void*) {
        {
            std::lock_guard lock(in_flight->mutex);
            --in_flight->count;
        }
        in_flight->drained.notify_all();
    });
}

bool PageConnection::wait_for_room()
{
    std::unique_lock lock(m_in_flight->mutex);
    return m_in_flight->drained.wait_for(
        lock, kReadSlice, [this] { return m_in_flight->count < kMaxCommandsInFlight; });
}

bool PageConnection::send_text(std::string_view text)
{
    return send_frame(encode_frame(Opcode::Text, text));
}

bool PageConnection::send_frame(const std::string& frame)
{
    std::lock_guard lock(m_send_mutex);
    if (m_ended.load())
        return false;
    if (net::send_within(m_stream, frame, net::Patience { .deadline = std::chrono::steady_clock::now() + kSendTime }))
        return true;
    // A frame cut in the middle leaves the stream unusable: the connection ends; the reader sees
    // it within one slice and closes the socket.
    m_ended = true;
    m_stream.shutdown_send();
    return false;
}

void PageConnection::finish(std::uint16_t code)
{
    std::lock_guard lock(m_send_mutex);
    if (!m_ended.exchange(true))
        net::send_within(
            m_stream, encode_close(code), net::Patience { .deadline = std::chrono::steady_clock::now() + kSendTime });
    m_stream.close();
}

} // namespace nimbradock::shell::serve
