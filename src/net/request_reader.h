#pragma once
// Reading one request from a connection: the head up to its empty line within a size limit,
// then a bounded body.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "net/request_head.h"
#include "net/timed_stream.h"

namespace nimbradock::net {

inline constexpr std::size_t kReceiveChunk = 2048;

// The bytes of a request head up to its empty line (excluded), and whatever came after it.
struct ReceivedHead {
    std::string head;
    std::string rest;
};

// Gathers a head as its bytes arrive. The limit counts the head with its empty line: a head of
// exactly `limit` bytes fits, one byte more is too large. No receive is ever asked for more than
// the room left, so nothing past the limit is read.
class HeadReader {
public:
    enum class Progress { NeedMore, Complete, TooLarge };

    explicit HeadReader(std::size_t limit) noexcept
        : m_limit(limit)
    {
    }

    // How many bytes the next receive may take: at most kReceiveChunk, and never past the limit.
    std::size_t room() const noexcept;
    Progress add(std::string_view bytes);
    Progress progress() const noexcept { return m_progress; }
    // The head and the bytes after it, once Complete.
    ReceivedHead take();

private:
    std::size_t m_limit;
    std::string m_bytes;
    std::size_t m_head_end = std::string::npos;
    Progress m_progress = Progress::NeedMore;
};

enum class HeadFailure {
    Ended, // the connection ended, failed or timed out first
    TooLarge, // more than the limit without an empty line
};

// Reads until the empty line that ends a head; a receive that would block is repeated.
std::expected<ReceivedHead, HeadFailure> read_head(ByteSource& source, std::size_t limit);

// The body: the bytes that came with the head, then more until `length`; a body cut short by
// the end of the connection is kept as far as it came. Ill-formed UTF-8 is replaced by U+FFFD.
std::string read_body(ByteSource& source, std::string rest, std::size_t length);

struct HttpRequest {
    RequestHead head;
    std::string body; // valid UTF-8, at most the head's Content-Length (capped) before decoding
};

// Reads one request: the head within `head_limit`, the body up to its Content-Length capped at
// `body_limit`. Nothing when the head never completes or its request line has fewer than two words.
std::optional<HttpRequest> read_request(ByteSource& source, std::size_t head_limit, std::size_t body_limit);

} // namespace nimbradock::net
