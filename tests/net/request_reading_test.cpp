// Reading requests: the head in its loose and its strict form, Content-Length, the fields, the
// query, and the head and body limits (those of the sign-in server here).
#include <algorithm>
#include <cstring>
#include <deque>

#include <gtest/gtest.h>

#include "net/request_reader.h"

namespace nimbradock::net {
namespace {

using os::io::ReceiveResult;

// The sign-in server's limits.
constexpr std::size_t kRequestHeadLimit = 65536;
constexpr std::size_t kRequestBodyLimit = 65536;

std::optional<HttpRequest> read_request(ByteSource& source)
{
    return net::read_request(source, kRequestHeadLimit, kRequestBodyLimit);
}

// Hands out scripted receives; once the script is used up the connection reads as closed.
class ScriptedSource final : public ByteSource {
public:
    void then_data(std::string bytes) { m_steps.push_back({ ReceiveResult::Kind::Data, std::move(bytes) }); }
    void then(ReceiveResult::Kind kind) { m_steps.push_back({ kind, {} }); }
    std::size_t largest_request() const { return m_largest_request; }

    ReceiveResult receive(std::span<char> buffer) override
    {
        m_largest_request = std::max(m_largest_request, buffer.size());
        if (m_steps.empty())
            return { ReceiveResult::Kind::Closed, 0, {} };
        Step& step = m_steps.front();
        if (step.kind != ReceiveResult::Kind::Data) {
            const auto kind = step.kind;
            m_steps.pop_front();
            return { kind, 0, {} };
        }
        const std::size_t count = std::min(buffer.size(), step.bytes.size());
        std::memcpy(buffer.data(), step.bytes.data(), count);
        step.bytes.erase(0, count);
        if (step.bytes.empty())
            m_steps.pop_front();
        return { ReceiveResult::Kind::Data, count, {} };
    }

private:
    struct Step {
        ReceiveResult::Kind kind;
        std::string bytes;
    };
    std::deque<Step> m_steps;
    std::size_t m_largest_request = 0;
};

struct HeadCase {
    const char* name;
    std::string head;
    bool parses;
    std::string method;
    std::string path;
    std::size_t content_length;
};

TEST(RequestHead, RequestLineAndContentLength)
{
    const HeadCase cases[] = {
        { "query is not part of the path", "GET /?state=abc&x=1 HTTP/1.1", true, "GET", "/", 0 },
        { "only the first ? splits", "GET /cancel?a?b HTTP/1.1", true, "GET", "/cancel", 0 },
        { "two words are enough", "POST /callback", true, "POST", "/callback", 0 },
        { "one word is not a request", "GET", false, "", "", 0 },
        { "empty request line", "", false, "", "", 0 },
        { "tabs and repeated spaces split", "GET\t \t/index.html   HTTP/1.1", true, "GET", "/index.html", 0 },
        { "no-break space splits like a space", "GET\xC2\xA0/ HTTP/1.1", true, "GET", "/", 0 },
        { "ideographic space splits", "POST\xE3\x80\x80/cancel", true, "POST", "/cancel", 0 },
        { "method case is kept", "get / HTTP/1.1", true, "get", "/", 0 },
        { "header name case is ignored", "POST / HTTP/1.1\r\ncOnTeNt-LeNgTh: 12", true, "POST", "/", 12 },
        { "name and value are trimmed", "POST / HTTP/1.1\r\n  Content-Length  :\t 7 ", true, "POST", "/", 7 },
        { "leading plus is accepted", "POST / HTTP/1.1\r\nContent-Length: +15", true, "POST", "/", 15 },
        { "negative is ignored", "POST / HTTP/1.1\r\nContent-Length: -5", true, "POST", "/", 0 },
        { "garbage is ignored", "POST / HTTP/1.1\r\nContent-Length: 12abc", true, "POST", "/", 0 },
        { "lone plus is ignored", "POST / HTTP/1.1\r\nContent-Length: +", true, "POST", "/", 0 },
        { "overflow is ignored", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999", true, "POST", "/", 0 },
        { "a later valid header replaces", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 9", true, "POST",
            "/", 9 },
        { "a later invalid header does not", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: x", true, "POST",
            "/", 3 },
        { "length is capped", "POST / HTTP/1.1\r\nContent-Length: 100000", true, "POST", "/", 65536 },
        { "line without colon is skipped", "POST / HTTP/1.1\r\nContent-Length 5\r\nX: y", true, "POST", "/", 0 },
        { "bare line feeds end lines too", "POST / HTTP/1.1\nContent-Length: 4", true, "POST", "/", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto head = parse_request_head(c.head);
        ASSERT_EQ(head.has_value(), c.parses);
        if (!head)
            continue;
        EXPECT_EQ(head->method, c.method);
        EXPECT_EQ(head->path(), c.path);
        EXPECT_EQ(content_length(*head, kRequestBodyLimit), c.content_length);
    }
}

TEST(RequestHead, InvalidUtf8InTheTargetIsReplacedNotDropped)
{
    const auto head = parse_request_head("GET /\xFF\xC3 HTTP/1.1");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->path(), "/\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(RequestHead, CollectsEveryHostHeaderTrimmed)
{
    const auto head = parse_request_head("GET / HTTP/1.1\r\nHOST:  localhost:5000 \r\nhost: evil.example");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->values("host"), (std::vector<std::string> { "localhost:5000", "evil.example" }));
}

TEST(RequestHead, CollectsOriginCookieAndContentTypeHeaders)
{
    const auto head = parse_request_head("POST /callback HTTP/1.1\r\nORIGIN: http://localhost:5 \r\n"
                                         "cookie: a=1; b=2\r\nCookie:c=3\r\ncontent-type:  application/json\r\n"
                                         "Origin: null");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->values("origin"), (std::vector<std::string> { "http://localhost:5", "null" }));
    EXPECT_EQ(head->values("cookie"), (std::vector<std::string> { "a=1; b=2", "c=3" }));
    EXPECT_EQ(head->values("content-type"), (std::vector<std::string> { "application/json" }));
}

TEST(RequestHead, QueryValueIsTheFirstFieldOfThatName)
{
    struct Case {
        std::string_view target;
        std::optional<std::string_view> state;
    };
    const Case cases[] = {
        { "/?state=abc", "abc" }, { "/?x=1&state=abc&y=2", "abc" }, { "/?state=abc&state=def", "abc" },
        { "/?state=", "" }, { "/?state", "" }, { "/?states=abc", std::nullopt }, { "/?xstate=abc", std::nullopt },
        { "/state=abc", std::nullopt }, { "/", std::nullopt },
        { "/?a?state=abc", std::nullopt }, // only the first "?" starts the query
        { "/?state=a%62c", "a%62c" }, // as sent: the state never needs escapes
    };
    for (const auto& c : cases)
        EXPECT_EQ(query_value(c.target, "state"), c.state) << c.target;
}

TEST(RequestHead, JsonContentTypeAllowsParametersOnly)
{
    struct Case {
        std::vector<std::string> values;
        bool json;
    };
    const Case cases[] = {
        { { "application/json" }, true },
        { { "Application/JSON" }, true },
        { { "application/json; charset=utf-8" }, true },
        { { "application/json ;charset=UTF-8" }, true },
        { { "text/plain" }, false },
        { { "text/plain; x=application/json" }, false },
        { { "application/jsonx" }, false },
        { { "application/json-patch+json" }, false },
        { { "" }, false },
        { {}, false },
        { { "application/json", "text/plain" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_json_content_type(c.values), c.json) << (c.values.empty() ? "(none)" : c.values.front());
}

TEST(ReadRequest, HeadArrivingInPiecesWithRetriesIsAssembled)
{
    ScriptedSource source;
    source.then_data("PO");
    source.then(ReceiveResult::Kind::WouldBlock);
    source.then_data("ST /cancel HTTP/1.1\r\nContent-Length: 5\r");
    source.then_data("\n\r");
    source.then_data("\nab");
    source.then_data("cde-extra");
    const auto request = read_request(source);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->head.method, "POST");
    EXPECT_EQ(request->head.path(), "/cancel");
    EXPECT_EQ(request->body, "abcde");
    EXPECT_LE(source.largest_request(), kReceiveChunk);
}

TEST(ReadRequest, IncompleteHeadGetsNoRequest)
{
    for (const auto ending :
        { ReceiveResult::Kind::Closed, ReceiveResult::Kind::TimedOut, ReceiveResult::Kind::Failed }) {
        ScriptedSource source;
        source.then_data("GET / HTTP/1.1\r\nHost: localhost:1\r\n");
        source.then(ending);
        source.then_data("\r\n");
        EXPECT_FALSE(read_request(source)) << static_cast<int>(ending);
    }
}

TEST(ReadRequest, HeadLimitIsExactly65536Bytes)
{
    const auto head_of_size = [](std::size_t size_with_empty_line) {
        std::string head = "GET / HTTP/1.1\r\nX: ";
        head.append(size_with_empty_line - head.size() - 4, 'a');
        return head + "\r\n\r\n";
    };
    ScriptedSource fits;
    fits.then_data(head_of_size(kRequestHeadLimit));
    EXPECT_TRUE(read_request(fits));

    ScriptedSource too_long;
    too_long.then_data(head_of_size(kRequestHeadLimit + 1));
    EXPECT_FALSE(read_request(too_long));
    ScriptedSource told;
    told.then_data(head_of_size(kRequestHeadLimit + 1));
    const auto refused = read_head(told, kRequestHeadLimit);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), HeadFailure::TooLarge);
}

TEST(ReadRequest, BodyStopsAtContentLengthCappedAt65536)
{
    ScriptedSource source;
    source.then_data("POST /callback HTTP/1.1\r\nContent-Length: 100000\r\n\r\n");
    source.then_data(std::string(100000, 'b'));
    const auto request = read_request(source);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body.size(), kRequestBodyLimit);
}

TEST(ReadRequest, WithoutContentLengthTheBodyIsEmpty)
{
    ScriptedSource source;
    source.then_data("POST /callback HTTP/1.1\r\n\r\n{\"state\":\"x\"}");
    const auto request = read_request(source);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body, "");
}

TEST(ReadRequest, BodyCutShortKeepsWhatArrivedAndReplacesBrokenUtf8)
{
    ScriptedSource source;
    source.then_data("POST /callback HTTP/1.1\r\nContent-Length: 50\r\n\r\n");
    source.then_data("t\xE1\xBA"); // the first two bytes of a three-byte character
    source.then(ReceiveResult::Kind::TimedOut);
    const auto request = read_request(source);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body, "t\xEF\xBF\xBD");
}

TEST(RequestHead, StrictFormFieldsQueriesAndTokens)
{
    auto head = parse_request_head(
        "GET /channel?a=1&key=k2&key=k3 HTTP/1.1\r\nHost: 127.0.0.1:5180\r\n"
        "ORIGIN:  http://127.0.0.1:5180 \r\nConnection: keep-alive, Upgrade\r\nX-Two: 1\r\nx-two: 2");
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->well_formed);
    EXPECT_EQ(head->method, "GET");
    EXPECT_EQ(head->path(), "/channel");
    EXPECT_EQ(head->single_value("origin"), "http://127.0.0.1:5180");
    EXPECT_EQ(head->values("x-two"), (std::vector<std::string> { "1", "2" }));
    EXPECT_FALSE(head->single_value("x-two")) << "twice is not once";
    EXPECT_TRUE(has_token(*head->single_value("connection"), "upgrade"));
    EXPECT_FALSE(has_token("upgraded", "upgrade"));
    EXPECT_EQ(query_value(head->target, "key"), "k2") << "the first one counts";
    EXPECT_EQ(query_value("/?keys=1", "key"), std::nullopt);
    EXPECT_EQ(query_value("/?key", "key"), "");
    EXPECT_EQ(query_value("/?key=k#frag", "key"), "k") << "a fragment is no part of the query";
    EXPECT_EQ(query_value("/", "key"), std::nullopt);

    // Not in the strict form: no head at all, or one that a lenient reader takes.
    for (const char* bad : { "", "GET", "GET /", "GET  HTTP/1.1", "GET / SPDY/3", "G(T / HTTP/1.1",
             "GET / HTTP/1.1\r\nNo colon", "GET / HTTP/1.1\r\n: empty name", "GET / HTTP/1.1\r\nBad Name: x",
             "GET / HTTP/1.1\r\nOrigin: a\nHost: b", "GET /\xC3\xA9 HTTP/1.1", "GET\xC2\xA0/ HTTP/1.1" }) {
        const auto parsed = parse_request_head(bad);
        EXPECT_FALSE(parsed && parsed->well_formed) << bad;
    }
}

TEST(ReadRequest, TheBytesAfterTheHeadAreKeptForWhatFollows)
{
    ScriptedSource source;
    source.then_data("GET /channel HTTP/1.1\r\nHost: h\r\n\r\n\x81\x80");
    const auto received = read_head(source, 16384);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->head, "GET /channel HTTP/1.1\r\nHost: h");
    EXPECT_EQ(received->rest, "\x81\x80");
}

} // namespace
} // namespace nimbradock::net
