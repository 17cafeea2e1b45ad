// Who a request comes from and to (the Host and Origin checks), and comparing secrets.
#include <gtest/gtest.h>

#include "net/constant_time.h"
#include "net/host_check.h"

namespace nimbradock::net {
namespace {

TEST(HostCheck, OnlyThisServerByNameAndPort)
{
    struct Case {
        std::vector<std::string> hosts;
        bool accepted;
    };
    const Case cases[] = {
        { { "localhost:5123" }, true },
        { { "LocalHost:5123" }, true },
        { { "127.0.0.1:5123" }, true },
        { { "[::1]:5123" }, true },
        { { "localhost" }, false },
        { { "localhost:5124" }, false },
        { { "localhost:05123" }, false },
        { { "evil.example:5123" }, false },
        { { "localhost.evil.example:5123" }, false },
        { { "127.0.0.1.nip.io:5123" }, false },
        { { "127.0.0.2:5123" }, false },
        { { "" }, false },
        { {}, false },
        { { "localhost:5123", "localhost:5123" }, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names_own_server(c.hosts, 5123), c.accepted) << (c.hosts.empty() ? "(none)" : c.hosts.front());
    }
}

TEST(HostCheck, OriginAbsentOrThisServerOnly)
{
    struct Case {
        std::vector<std::string> origins;
        bool accepted;
    };
    const Case cases[] = {
        { {}, true },
        { { "http://localhost:5123" }, true },
        { { "http://127.0.0.1:5123" }, true },
        { { "http://[::1]:5123" }, true },
        { { "http://localhost:5123", "http://127.0.0.1:5123" }, true },
        { { "null" }, false },
        { { "" }, false },
        { { "https://localhost:5123" }, false },
        { { "http://localhost:5124" }, false },
        { { "http://localhost" }, false },
        { { "http://evil.example:5123" }, false },
        { { "http://localhost:5123/" }, false },
        { { "localhost:5123" }, false },
        { { "http://localhost:5123", "https://evil.example" }, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has_no_foreign_origin(c.origins, 5123), c.accepted)
            << (c.origins.empty() ? "(none)" : c.origins.back());
    }
}

TEST(HostCheck, OwnOriginsOnlyAsBrowsersWriteThem)
{
    for (const char* own : { "http://127.0.0.1:5180", "http://localhost:5180", "http://[::1]:5180" })
        EXPECT_TRUE(is_own_origin(own, 5180)) << own;
    for (const char* other : { "http://127.0.0.1:5181", "https://127.0.0.1:5180", "http://127.0.0.1", "null",
             "http://evil.example", "http://127.0.0.1:5180/", "http://localhost.evil.example:5180", "",
             "http://LOCALHOST:5180", "HTTP://127.0.0.1:5180" })
        EXPECT_FALSE(is_own_origin(other, 5180)) << other;
}

TEST(ConstantTime, EqualOnlyForTheSameText)
{
    EXPECT_TRUE(equal_in_constant_time("", ""));
    EXPECT_TRUE(equal_in_constant_time("0123abcd", "0123abcd"));
    EXPECT_FALSE(equal_in_constant_time("0123abcd", "0123abce"));
    EXPECT_FALSE(equal_in_constant_time("0123abcd", "1123abcd"));
    EXPECT_FALSE(equal_in_constant_time("0123abcd", "0123abc"));
    EXPECT_FALSE(equal_in_constant_time("", "a"));
}

} // namespace
} // namespace nimbradock::net
