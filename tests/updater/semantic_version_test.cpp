#include <gtest/gtest.h>

#include "updater/semantic_version.h"

namespace nimbradock::updater {
namespace {

SemanticVersion version(std::string_view text)
{
    auto parsed = parse_semantic_version(text);
    EXPECT_TRUE(parsed) << text << ": " << parsed.error();
    return parsed.value_or(SemanticVersion {});
}

TEST(SemanticVersion, PrecedenceFollowsTheChainOfTheSemanticVersioningRules)
{
    const char* ascending[] = { "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
        "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.0", "1.10.0", "2.0.0", "10.0.0" };
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        for (std::size_t j = i + 1; j < std::size(ascending); ++j) {
            EXPECT_EQ(compare_precedence(version(ascending[i]), version(ascending[j])), std::strong_ordering::less)
                << ascending[i] << " < " << ascending[j];
            EXPECT_EQ(compare_precedence(version(ascending[j]), version(ascending[i])), std::strong_ordering::greater)
                << ascending[j] << " > " << ascending[i];
        }
    }
}

TEST(SemanticVersion, BuildMetadataPlaysNoPartAndNumbersCompareAsNumbers)
{
    EXPECT_EQ(compare_precedence(version("1.0.0+a"), version("1.0.0+b.7")), std::strong_ordering::equal);
    EXPECT_EQ(compare_precedence(version("0.9.0"), version("0.10.0")), std::strong_ordering::less);
    EXPECT_EQ(compare_precedence(version("1.0.0-9"), version("1.0.0-10")), std::strong_ordering::less);
    EXPECT_EQ(compare_precedence(version("1.0.0-10"), version("1.0.0-9a")),
        std::strong_ordering::less); // digits rank below text
    const SemanticVersion full = version("12.3.45-rc.1.x-y+build.5");
    EXPECT_EQ(full.major, 12u);
    EXPECT_EQ(full.minor, 3u);
    EXPECT_EQ(full.patch, 45u);
    EXPECT_EQ(full.pre_release, (std::vector<std::string> { "rc", "1", "x-y" }));
    EXPECT_EQ(full.build, "build.5");
}

TEST(SemanticVersion, MalformedVersionsAreRefusedWithTheReason)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        { "", "major.minor.patch" },
        { "1.2", "major.minor.patch" },
        { "1.2.3.4", "major.minor.patch" },
        { "v1.2.3", "the major version is not a number" },
        { "01.2.3", "the major version has a leading zero" },
        { "1.2.x", "the patch version is not a number" },
        { "1.2.3 ", "the patch version is not a number" },
        { "1.2.3-", "the pre-release has an empty or invalid identifier" },
        { "1.2.3-a..b", "the pre-release has an empty or invalid identifier" },
        { "1.2.3-01", "a numeric pre-release identifier has a leading zero" },
        { "1.2.3-a_b", "the pre-release has an empty or invalid identifier" },
        { "1.2.3+", "the build metadata has an empty or invalid identifier" },
        { "18446744073709551616.0.0", "the major version is too large" },
    };
    for (const Case& c : cases) {
        auto parsed = parse_semantic_version(c.text);
        ASSERT_FALSE(parsed) << '"' << c.text << '"';
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << '"' << c.text << "\": " << parsed.error();
    }
}

} // namespace
} // namespace nimbradock::updater
