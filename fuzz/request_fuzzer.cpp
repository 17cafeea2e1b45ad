// Feeds arbitrary bytes to the sign-in server's request reader and router, delivered in
// arbitrary pieces, and checks what must hold for every answer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "browser_auth/http_request.h"
#include "browser_auth/routes.h"
#include "browser_auth/utf8_text.h"

namespace {

using nimbradock::browser_auth::ByteSource;
using nimbradock::os::io::ReceiveResult;

constexpr std::string_view kState = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kPage = "<!doctype html><title>page</title>";
constexpr std::uint16_t kPort = 49152;

// Cuts the input into pieces whose sizes come from a small generator seeded by the first byte,
// sometimes answering "would block", and ends with a close or a time-out.
class PiecewiseSource final : public ByteSource {
public:
    PiecewiseSource(std::string_view bytes, std::uint8_t seed)
        : m_bytes(bytes)
        , m_state(seed | 1u)
    {
    }

    ReceiveResult receive(std::span<char> buffer) override
    {
        if (m_bytes.empty()) {
            return { (m_state & 2u) ? ReceiveResult::Kind::TimedOut : ReceiveResult::Kind::Closed, 0, {} };
        }
        const std::uint32_t roll = next();
        if (roll % 7 == 0)
            return { ReceiveResult::Kind::WouldBlock, 0, {} };
        const std::size_t piece = 1 + roll % 3000;
        const std::size_t count = std::min({ buffer.size(), m_bytes.size(), piece });
        std::memcpy(buffer.data(), m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return { ReceiveResult::Kind::Data, count, {} };
    }

private:
    std::uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    std::string_view m_bytes;
    std::uint32_t m_state;
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void check_answer(const nimbradock::browser_auth::RouteOutcome& outcome)
{
    const std::string bytes = serialize_response(outcome.response);
    require(bytes.starts_with("HTTP/1.1 "));
    const std::size_t head_end = bytes.find("\r\n\r\n");
    require(head_end != std::string::npos);
    require(bytes.size() - head_end - 4 == outcome.response.body.size());
    const std::string length_header = "\r\nContent-Length: " + std::to_string(outcome.response.body.size()) + "\r\n";
    require(bytes.find(length_header) < head_end);
    if (!outcome.message)
        return;
    // Only a request that carries this attempt's state may end it.
    if (const auto* payload = std::get_if<nimbradock::browser_auth::CallbackPayload>(&*outcome.message)) {
        require(payload->state == kState);
        require(payload->id_token || payload->access_token);
    }
    require(outcome.response.status == "200 OK");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string text = nimbradock::browser_auth::to_valid_utf8(bytes);
    require(nimbradock::browser_auth::to_valid_utf8(text) == text);

    PiecewiseSource source(bytes, data[0]);
    const auto request = nimbradock::browser_auth::read_request(source);
    if (!request)
        return 0;
    require(request->head.content_length <= nimbradock::browser_auth::kRequestBodyLimit);
    const nimbradock::browser_auth::AttemptIdentity attempt { kState, kPage, kPort };
    check_answer(route_request(*request, attempt));
    return 0;
}
