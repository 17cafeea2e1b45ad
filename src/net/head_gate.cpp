#include "net/head_gate.h"

#include <algorithm>
#include <array>

#include "net/response.h"

namespace nimbradock::net {
namespace {

using os::io::ReceiveResult;

// How long a refused connection may go on sending before it is closed. Closing a socket with
// unread bytes resets the connection, and a reset can reach the client before it has read the
// answer; reading on until it stops sending lets the answer arrive.
constexpr std::chrono::milliseconds kRefusalLinger { 1000 };
constexpr int kDrainPieces = 32;

} // namespace

void HeadGate::admit(os::io::TcpStream stream, SteadyTime now)
{
    if (!stream.make_non_blocking())
        return;
    if (m_waiting.size() >= m_limits.waiting_cap) {
        // A head that has arrived meanwhile is not taken for an idle socket.
        poll(now);
        if (m_waiting.size() >= m_limits.waiting_cap)
            close_oldest();
    }
    m_waiting.push_back(Waiting { std::move(stream), HeadReader(m_limits.head_limit), now });
    read(m_waiting.back(), now);
}

void HeadGate::close_oldest()
{
    auto oldest
        = std::ranges::find_if(m_waiting, [](const Waiting& waiting) { return waiting.state != State::Complete; });
    if (oldest == m_waiting.end())
        oldest = m_waiting.begin();
    m_waiting.erase(oldest); // the stream closes with it
}

void HeadGate::poll(SteadyTime now)
{
    std::erase_if(m_waiting, [&](Waiting& waiting) {
        switch (waiting.state) {
        case State::Reading:
            return !read(waiting, now);
        case State::Refused:
            return !drain(waiting, now);
        case State::Complete:
            return false;
        }
        return true;
    });
}

std::optional<ArrivedRequest> HeadGate::take()
{
    const auto first
        = std::ranges::find_if(m_waiting, [](const Waiting& waiting) { return waiting.state == State::Complete; });
    if (first == m_waiting.end())
        return std::nullopt;
    ArrivedRequest arrived { std::move(first->stream), first->reader.take(), first->accepted };
    m_waiting.erase(first);
    return arrived;
}

bool HeadGate::read(Waiting& waiting, SteadyTime now)
{
    std::array<char, kReceiveChunk> chunk {};
    while (waiting.state == State::Reading) {
        const ReceiveResult result = waiting.stream.receive(std::span<char>(chunk.data(), waiting.reader.room()));
        if (result.kind == ReceiveResult::Kind::WouldBlock)
            return now - waiting.accepted < m_limits.head_deadline;
        if (result.kind != ReceiveResult::Kind::Data)
            return false;
        switch (waiting.reader.add(std::string_view(chunk.data(), result.size))) {
        case HeadReader::Progress::NeedMore:
            break;
        case HeadReader::Progress::Complete:
            waiting.state = State::Complete;
            break;
        case HeadReader::Progress::TooLarge:
            refuse(waiting, now);
            break;
        }
    }
    return true;
}

void HeadGate::refuse(Waiting& waiting, SteadyTime now)
{
    // One try: the answer is small, and a client that does not take it loses nothing of ours.
    const std::string answer = serialize_response(text_response(431, "the request head is too large"));
    waiting.stream.send_some(answer);
    waiting.stream.shutdown_send();
    waiting.state = State::Refused;
    waiting.refused_until = now + kRefusalLinger;
}

bool HeadGate::drain(Waiting& waiting, SteadyTime now)
{
    // A bounded share per round, so a client that sends on and on cannot keep the listener here.
    std::array<char, kReceiveChunk> chunk {};
    for (int round = 0; round < kDrainPieces; ++round) {
        const ReceiveResult result = waiting.stream.receive(chunk);
        if (result.kind == ReceiveResult::Kind::WouldBlock)
            break;
        if (result.kind != ReceiveResult::Kind::Data)
            return false;
    }
    return now < waiting.refused_until;
}

} // namespace nimbradock::net
