#include <gtest/gtest.h>

#include "shell/page_origin.h"

namespace nimbradock::shell {
namespace {

TEST(PageOrigin, OnlyDocumentsOfTheExactOriginCount)
{
    struct Case {
        const char* uri;
        bool own;
    };
    const Case cases[] = {
        { "nimbradock://app/index.html", true },
        { "nimbradock://app/", true },
        { "nimbradock://app", true },
        { "nimbradock://app?x=1", true },
        { "nimbradock://app#top", true },
        { "nimbradock://app.evil/index.html", false },
        { "nimbradock://apps/index.html", false },
        { "nimbradock://app:8080/index.html", false },
        { "nimbradock://app@evil/index.html", false },
        { "nimbradock://probe/index.html", false },
        { "https://app/index.html", false },
        { "about:blank", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_page_origin(c.uri), c.own) << c.uri;
}

TEST(PageOrigin, SchemeAddressesSplitIntoHostAndPath)
{
    auto page = parse_scheme_address("nimbradock://app/assets/index.js?v=2#x");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->host, "app");
    EXPECT_EQ(page->path, "/assets/index.js");

    auto bare = parse_scheme_address("nimbradock://app");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "/");

    for (const char* refused :
        { "https://app/index.html", "nimbradock:///index.html", "nimbradock://user@app/", "nimbradock://app:1/" })
        EXPECT_FALSE(parse_scheme_address(refused)) << refused;
}

TEST(PageOrigin, RequestPathsNameAssetsOrNothing)
{
    struct Case {
        const char* request;
        std::optional<std::string> asset;
    };
    const Case cases[] = {
        { "/", "index.html" },
        { "", "index.html" },
        { "/index.html", "index.html" },
        { "/assets/index-1a2b.js", "assets/index-1a2b.js" },
        { "/assets/my%20icon.png", "assets/my icon.png" },
        { "/../secret", std::nullopt },
        { "/assets/../index.html", std::nullopt },
        { "/assets/%2e%2e/index.html", std::nullopt },
        { "/assets//index.js", std::nullopt },
        { "/assets/", std::nullopt },
        { "/./index.html", std::nullopt },
        { "/index.html%00.js", std::nullopt },
        { "/bad%2", std::nullopt },
        { "/bad%zz", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(asset_path_for(c.request), c.asset) << c.request;
}

} // namespace
} // namespace nimbradock::shell
