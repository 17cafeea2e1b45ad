#include "net/request_reader.h"

#include <algorithm>
#include <array>

#include "net/utf8_text.h"

namespace nimbradock::net {
namespace {

using os::io::ReceiveResult;

constexpr std::string_view kEmptyLine = "\r\n\r\n";

// Receives one piece of at most `limit` bytes; repeats a receive that would block. Nothing when
// the connection ended, failed or timed out.
std::optional<std::string_view> receive_piece(ByteSource& source, std::span<char> chunk, std::size_t limit)
{
    const std::size_t wanted = std::min(limit, chunk.size());
    for (;;) {
        const ReceiveResult result = source.receive(chunk.first(wanted));
        if (result.kind == ReceiveResult::Kind::WouldBlock)
            continue;
        if (result.kind != ReceiveResult::Kind::Data)
            return std::nullopt;
        return std::string_view(chunk.data(), std::min(result.size, wanted));
    }
}

} // namespace

std::size_t HeadReader::room() const noexcept
{
    if (m_progress != Progress::NeedMore)
        return 0;
    return std::min(kReceiveChunk, m_limit - m_bytes.size());
}

HeadReader::Progress HeadReader::add(std::string_view bytes)
{
    if (m_progress != Progress::NeedMore)
        return m_progress;
    // Only the last three bytes before the new ones can begin the empty line.
    const std::size_t search_from = m_bytes.size() > 3 ? m_bytes.size() - 3 : 0;
    m_bytes.append(bytes);
    m_head_end = m_bytes.find(kEmptyLine, search_from);
    if (m_head_end != std::string::npos && m_head_end + kEmptyLine.size() <= m_limit)
        m_progress = Progress::Complete;
    else if (m_bytes.size() >= m_limit)
        m_progress = Progress::TooLarge;
    return m_progress;
}

ReceivedHead HeadReader::take()
{
    ReceivedHead received { m_bytes.substr(0, m_head_end), m_bytes.substr(m_head_end + kEmptyLine.size()) };
    m_bytes.clear();
    return received;
}

std::expected<ReceivedHead, HeadFailure> read_head(ByteSource& source, std::size_t limit)
{
    HeadReader reader(limit);
    std::array<char, kReceiveChunk> chunk {};
    while (reader.progress() == HeadReader::Progress::NeedMore) {
        const auto piece = receive_piece(source, chunk, reader.room());
        if (!piece)
            return std::unexpected(HeadFailure::Ended);
        reader.add(*piece);
    }
    if (reader.progress() == HeadReader::Progress::TooLarge)
        return std::unexpected(HeadFailure::TooLarge);
    return reader.take();
}

std::string read_body(ByteSource& source, std::string rest, std::size_t length)
{
    std::string body = std::move(rest);
    std::array<char, kReceiveChunk> chunk {};
    while (body.size() < length) {
        const auto piece = receive_piece(source, chunk, length - body.size());
        if (!piece)
            break;
        body.append(*piece);
    }
    if (body.size() > length)
        body.resize(length);
    return to_valid_utf8(body);
}

std::optional<HttpRequest> read_request(ByteSource& source, std::size_t head_limit, std::size_t body_limit)
{
    auto received = read_head(source, head_limit);
    if (!received)
        return std::nullopt;
    auto head = parse_request_head(received->head);
    if (!head)
        return std::nullopt;
    const std::size_t length = content_length(*head, body_limit);
    std::string body = read_body(source, std::move(received->rest), length);
    return HttpRequest { std::move(*head), std::move(body) };
}

} // namespace nimbradock::net
