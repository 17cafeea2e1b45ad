#include <gtest/gtest.h>

#include "shell/navigation_policy.h"

namespace nimbradock::shell {
namespace {

using enum NavigationVerdict;

TEST(NavigationPolicy, TheDockViewGoesOnlyToItsOwnPage)
{
    struct Case {
        const char* uri;
        NavigationVerdict by_user; // a link the user followed
        NavigationVerdict by_page; // a script, a redirect, another window's `opener.location`
    };
    const Case cases[] = {
        { "nimbradock://app/index.html", Allow, Allow },
        { "nimbradock://app/index.html?lang=de#top", Allow, Allow },
        { "https://example.com/help", OpenInBrowser, Deny },
        { "http://127.0.0.1:8080/", OpenInBrowser, Deny },
        { "mailto:team@example.com?subject=hi", OpenInBrowser, Deny },
        { "nimbradock://probe/top.html", Deny, Deny },
        { "nimbradock://app.evil/index.html", Deny, Deny },
        { "file:///etc/passwd", Deny, Deny },
        { "data:text/html,<script>1</script>", Deny, Deny },
        { "javascript:alert(1)", Deny, Deny },
        { "about:blank", Deny, Deny },
        { "blob:nimbradock://app/0a1b", Deny, Deny },
        { "", Deny, Deny },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dock_view_navigation(c.uri, NavigationInitiator::User), c.by_user) << c.uri;
        EXPECT_EQ(dock_view_navigation(c.uri, NavigationInitiator::Page), c.by_page) << c.uri;
    }
}

TEST(PageTrust, OnlyACommittedDocumentOfThePageOriginIsTrusted)
{
    // Each step is one load event of the dock view; after it the view is trusted or not.
    struct Step {
        const char* event; // "start" or the committed address
        bool trusted;
    };
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        { "the first load of the page", { { "start", false }, { "nimbradock://app/index.html", true } } },
        { "a reload: nothing while it is pending",
            { { "start", false }, { "nimbradock://app/index.html", true }, { "start", false },
                { "nimbradock://app/index.html", true } } },
        { "a foreign page that bounces back",
            { { "start", false }, { "nimbradock://app/index.html", true }, { "start", false },
                { "https://evil.example/", false }, { "start", false }, { "nimbradock://app/index.html", true } } },
        { "a look-alike host", { { "start", false }, { "nimbradock://app.evil/index.html", false } } },
        { "a blank page", { { "start", false }, { "about:blank", false } } },
    };
    for (const auto& [what, steps] : cases) {
        PageTrust trust;
        EXPECT_FALSE(trust.trusted()) << what << ": before any load";
        for (const Step& step : steps) {
            if (std::string_view(step.event) == "start")
                trust.load_started();
            else
                trust.load_committed(step.event);
            EXPECT_EQ(trust.trusted(), step.trusted) << what << ": after " << step.event;
        }
    }
}

TEST(PageTrust, ThePendingAddressIsNeverTheCommittedOne)
{
    PageTrust trust;
    trust.load_committed("nimbradock://app/index.html");
    EXPECT_EQ(trust.committed_uri(), "nimbradock://app/index.html");
    trust.load_started();
    EXPECT_EQ(trust.committed_uri(), "");
}

} // namespace
} // namespace nimbradock::shell
