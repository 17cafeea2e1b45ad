#include <gtest/gtest.h>

#include "shell/serve/serve_guard.h"
#include "ws_test_client.h"

namespace nimbradock::shell::serve {
namespace {

using testing::channel_request;

constexpr std::uint16_t kPort = 5180;
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kOwnOrigin = "http://127.0.0.1:5180";
const std::string kTarget = "/channel?key=" + std::string(kKey);

TEST(ServeGuard, ListensOnLoopbackOnly)
{
    EXPECT_EQ(serve_listen_address("127.0.0.1"), os::io::LoopbackAddress::Ipv4);
    EXPECT_EQ(serve_listen_address("localhost"), os::io::LoopbackAddress::Ipv4);
    EXPECT_EQ(serve_listen_address("::1"), os::io::LoopbackAddress::Ipv6);
    EXPECT_EQ(serve_listen_address("[::1]"), os::io::LoopbackAddress::Ipv6);
    for (const char* other : { "0.0.0.0", "::", "192.168.1.20", "127.0.0.2", "example.com", "" }) {
        auto refused = serve_listen_address(other);
        ASSERT_FALSE(refused) << other;
        EXPECT_NE(refused.error().find("loopback interface only"), std::string::npos) << refused.error();
    }
}

TEST(ServeGuard, ThePrintedAddressCarriesTheKey)
{
    EXPECT_EQ(
        page_address(os::io::LoopbackAddress::Ipv4, kPort, kKey), "http://127.0.0.1:5180/?key=" + std::string(kKey));
    EXPECT_EQ(page_address(os::io::LoopbackAddress::Ipv6, 80, "k"), "http://[::1]:80/?key=k");
}

TEST(ServeGuard, ChannelRequestsFromAnythingButTheOwnPageWithItsKeyAreRefused)
{
    struct Case {
        const char* what;
        std::string request;
        int status; // 0: accepted
    };
    const std::string good = channel_request(kPort, kTarget, kOwnOrigin);
    const auto without = [&](std::string_view line) {
        std::string request = good;
        request.erase(request.find(line), line.size());
        return request;
    };
    const Case cases[] = {
        { "the page with its key", good, 0 },
        { "localhost is the same server", channel_request(kPort, kTarget, "http://localhost:5180"), 0 },
        { "no key", channel_request(kPort, "/channel", kOwnOrigin), 403 },
        { "an empty key", channel_request(kPort, "/channel?key=", kOwnOrigin), 403 },
        { "a wrong key", channel_request(kPort, "/channel?key=0123456789abcdef0123456789abcdee", kOwnOrigin), 403 },
        { "the key's first half", channel_request(kPort, "/channel?key=0123456789abcdef", kOwnOrigin), 403 },
        { "another origin", channel_request(kPort, kTarget, "http://evil.example"), 403 },
        { "a file page", channel_request(kPort, kTarget, "null"), 403 },
        { "another port's page", channel_request(kPort, kTarget, "http://127.0.0.1:5173"), 403 },
        { "no origin", channel_request(kPort, kTarget, ""), 403 },
        { "two origins", channel_request(kPort, kTarget, kOwnOrigin, "Origin: http://evil.example\r\n"), 403 },
        { "a rebound host name",
            std::string(good).replace(good.find("Host: 127.0.0.1:5180"), 20, "Host: evil.example:5180"), 403 },
        { "not a WebSocket", without("Upgrade: websocket\r\n"), 400 },
        { "another version", std::string(good).replace(good.find("Version: 13"), 11, "Version: 8 "), 426 },
        { "a bad client key", std::string(good).replace(good.find("dGhlIHNhbXBsZSBub25jZQ=="), 24, "short"), 400 },
        { "POST", "POST" + good.substr(3), 400 },
    };
    for (const Case& c : cases) {
        auto head = net::parse_request_head(c.request.substr(0, c.request.find("\r\n\r\n")));
        ASSERT_TRUE(head && head->well_formed) << c.what;
        auto checked = check_channel_request(*head, kPort, kKey);
        EXPECT_EQ(checked ? 0 : checked.error().status, c.status) << c.what;
        if (!checked) {
            EXPECT_EQ(checked.error().reason.find(kKey), std::string::npos) << "the reason never shows the key";
        }
    }
}

} // namespace
} // namespace nimbradock::shell::serve
