#include "shell/serve/stream_io.h"

#include <algorithm>
#include <array>

#include "shell/serve/http_head.h"

namespace nimbradock::shell::serve {
namespace {

using os::io::Readiness;
using os::io::ReceiveResult;
using os::io::SendResult;
using os::io::WaitResult;

// The longest single wait, so a stop request is seen within it.
constexpr auto kWaitSlice = std::chrono::milliseconds(200);

std::chrono::milliseconds time_left(SteadyTime deadline)
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(kWaitSlice));
}

} // namespace

bool send_before(os::io::TcpStream& stream, std::string_view bytes, SteadyTime deadline)
{
    while (!bytes.empty()) {
        const SendResult sent = stream.send_some(bytes);
        if (sent.kind == SendResult::Kind::Failed)
            return false;
        if (sent.kind == SendResult::Kind::Sent && sent.size > 0) {
            bytes.remove_prefix(sent.size);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (stream.wait(Readiness::Writable, time_left(deadline)) == WaitResult::Failed)
            return false;
    }
    return true;
}

std::optional<ReceivedHead> receive_head(
    os::io::TcpStream& stream, SteadyTime deadline, const std::atomic<bool>& stopping)
{
    std::string bytes;
    std::array<char, 4096> buffer {};
    while (!stopping.load()) {
        const std::size_t end = bytes.find("\r\n\r\n");
        if (end != std::string::npos)
            return ReceivedHead { .head = bytes.substr(0, end), .rest = bytes.substr(end + 4) };
        if (bytes.size() > kMaxHeadBytes || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        const ReceiveResult received = stream.receive(buffer);
        switch (received.kind) {
        case ReceiveResult::Kind::Data:
            bytes.append(buffer.data(), received.size);
            break;
        case ReceiveResult::Kind::WouldBlock:
        case ReceiveResult::Kind::TimedOut:
            if (stream.wait(Readiness::Readable, time_left(deadline)) == WaitResult::Failed)
                return std::nullopt;
            break;
        case ReceiveResult::Kind::Closed:
        case ReceiveResult::Kind::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace nimbradock::shell::serve
