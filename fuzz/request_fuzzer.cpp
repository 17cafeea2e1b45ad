// Feeds arbitrary bytes to the sign-in server's request reader and router, delivered in
// arbitrary pieces, and checks what must hold for every answer: who may get the page and the
// cookie, who may end the attempt, and that every answer is well formed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "browser_auth/attempt.h"
#include "browser_auth/routes.h"
#include "browser_auth/session_cookie.h"
#include "net/constant_time.h"
#include "net/request_reader.h"
#include "net/utf8_text.h"

namespace {

using nimbradock::net::ByteSource;
using nimbradock::os::io::ReceiveResult;

constexpr std::string_view kState = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kSession = "fedcba9876543210fedcba9876543210";
constexpr std::string_view kCode = "00112233445566778899aabbccddeeff";
constexpr std::string_view kPage = "<!doctype html><title>page</title>";
constexpr std::string_view kPolicy = "script-src 'sha256-AAAA'; object-src 'none'";
constexpr std::uint16_t kPort = 49152;
// Set in the first byte: the cookie was handed out before this request.
constexpr std::uint8_t kHandedOutBit = 0x04;
// Set in the first byte: the launch code has expired.
constexpr std::uint8_t kCodeExpiredBit = 0x08;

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

bool carries_session_cookie(const nimbradock::net::RequestHead& head)
{
    const std::string wanted = std::string(nimbradock::browser_auth::kSessionCookieName) + "=" + std::string(kSession);
    return std::ranges::any_of(
        head.values("cookie"), [&](const std::string& value) { return value.find(wanted) != std::string::npos; });
}

std::string_view header_value(const nimbradock::net::HttpResponse& response, std::string_view name)
{
    for (const auto& [header, value] : response.headers) {
        if (header == name)
            return value;
    }
    return {};
}

void check_answer(const nimbradock::net::HttpRequest& request, const nimbradock::browser_auth::RouteOutcome& outcome,
    bool handed_out_before, bool code_expired)
{
    const std::string bytes = nimbradock::net::serialize_response(outcome.response);
    require(bytes.starts_with("HTTP/1.1 "));
    const std::size_t head_end = bytes.find("\r\n\r\n");
    require(head_end != std::string::npos);
    require(bytes.size() - head_end - 4 == outcome.response.body.size());
    const std::string length_header = "\r\nContent-Length: " + std::to_string(outcome.response.body.size()) + "\r\n";
    require(bytes.find(length_header) < head_end);
    for (const auto& [name, value] : outcome.response.headers)
        require(value.find_first_of("\r\n") == std::string::npos);

    // The page goes only to a request that shows the launch code, with its policy, and the
    // cookie only with the first one while the code is fresh.
    if (outcome.response.body == kPage) {
        require(outcome.response.status == 200);
        const auto code = nimbradock::net::query_value(request.head.target, "code");
        require(code && *code == kCode);
        require(header_value(outcome.response, "Content-Security-Policy") == kPolicy);
        require(header_value(outcome.response, "X-Frame-Options") == "DENY");
        const bool sets_cookie = !header_value(outcome.response, "Set-Cookie").empty();
        require(!sets_cookie || (!handed_out_before && !code_expired));
        require(sets_cookie || handed_out_before);
        require(sets_cookie || carries_session_cookie(request.head));
    } else {
        require(header_value(outcome.response, "Set-Cookie").empty());
    }
    if (!outcome.message)
        return;
    // Only a request that carries this attempt's state and cookie may end it.
    require(handed_out_before && carries_session_cookie(request.head));
    require(request.head.method == "POST");
    if (const auto* payload = std::get_if<nimbradock::browser_auth::CallbackPayload>(&*outcome.message)) {
        require(payload->state == kState);
        require(nimbradock::net::is_json_content_type(request.head.values("content-type")));
        require((payload->id_token && !payload->id_token->empty())
            || (payload->access_token && !payload->access_token->empty()));
    }
    require(outcome.response.status == 200);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string text = nimbradock::net::to_valid_utf8(bytes);
    require(nimbradock::net::to_valid_utf8(text) == text);

    PiecewiseSource source(bytes, data[0]);
    const auto request = nimbradock::net::read_request(
        source, nimbradock::browser_auth::kRequestHeadLimit, nimbradock::browser_auth::kRequestBodyLimit);
    if (!request)
        return 0;
    require(request->head.path().size() <= request->head.target.size());
    nimbradock::browser_auth::SessionCookie session { std::string(kSession) };
    const bool handed_out_before = (data[0] & kHandedOutBit) != 0;
    if (handed_out_before)
        session.hand_out();
    const bool code_expired = (data[0] & kCodeExpiredBit) != 0;
    const nimbradock::browser_auth::AttemptIdentity attempt { kState, kPage, kPolicy, kPort, &session, kCode,
        !code_expired };
    check_answer(*request, route_request(*request, attempt), handed_out_before, code_expired);
    return 0;
}
