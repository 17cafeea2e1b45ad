#include "net/timed_stream.h"

#include <algorithm>

namespace nimbradock::net {
namespace {

using os::io::Readiness;
using os::io::ReceiveResult;
using os::io::SendResult;
using os::io::WaitResult;

// One wait: until the deadline, never longer than a slice, never shorter than a millisecond
// (a wait of zero would spin).
std::chrono::milliseconds wait_slice(const Patience& patience)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(patience.deadline - patience.now());
    return std::clamp(left, std::chrono::milliseconds { 1 }, kWaitSlice);
}

} // namespace

ReceiveResult StreamSource::receive(std::span<char> buffer)
{
    for (;;) {
        if (m_patience.over())
            return { ReceiveResult::Kind::TimedOut, 0, {} };
        ReceiveResult result = m_stream.receive(buffer);
        if (result.kind != ReceiveResult::Kind::WouldBlock)
            return result;
        if (m_stream.wait(Readiness::Readable, wait_slice(m_patience)) == WaitResult::Failed)
            return { ReceiveResult::Kind::Failed, 0, {} };
    }
}

bool send_within(os::io::TcpStream& stream, std::string_view bytes, const Patience& patience)
{
    while (!bytes.empty()) {
        if (patience.over())
            return false;
        const SendResult sent = stream.send_some(bytes);
        if (sent.kind == SendResult::Kind::Failed)
            return false;
        if (sent.kind == SendResult::Kind::Sent && sent.size > 0) {
            bytes.remove_prefix(std::min(sent.size, bytes.size()));
            continue;
        }
        if (stream.wait(Readiness::Writable, wait_slice(patience)) == WaitResult::Failed)
            return false;
    }
    return true;
}

} // namespace nimbradock::net
