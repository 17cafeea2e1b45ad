#include <gtest/gtest.h>

#include "shell/popup_policy.h"

namespace nimbradock::shell {
namespace {

TEST(PopupPolicy, LabelsCountFromOne)
{
    PopupCounter counter;
    EXPECT_EQ(counter.next_label(), "oauth-popup-1");
    EXPECT_EQ(counter.next_label(), "oauth-popup-2");
}

TEST(PopupPolicy, RequestedSizeAndPositionWinOverTheDefault)
{
    // The engine starts from the opener's window rectangle and overwrites what the request names.
    const WindowRect opener { .x = 0, .y = 0, .width = 1280, .height = 165 };
    struct Case {
        const char* what;
        WindowRect requested;
        int width;
        int height;
        std::optional<WindowRect> position;
    };
    const Case cases[] = {
        { "nothing asked", opener, 500, 640, std::nullopt },
        { "size asked", { .x = 0, .y = 0, .width = 420, .height = 300 }, 420, 300, std::nullopt },
        { "width only", { .x = 0, .y = 0, .width = 420, .height = 165 }, 420, 640, std::nullopt },
        { "position asked", { .x = 30, .y = 40, .width = 1280, .height = 165 }, 500, 640,
            WindowRect { .x = 30, .y = 40 } },
        { "both asked", { .x = 30, .y = 0, .width = 600, .height = 700 }, 600, 700, WindowRect { .x = 30, .y = 0 } },
        { "nonsense size", { .x = 0, .y = 0, .width = 0, .height = -5 }, 500, 640, std::nullopt },
    };
    for (const Case& c : cases) {
        const PopupPlacement placement = popup_placement(c.requested, opener);
        EXPECT_EQ(placement.width, c.width) << c.what;
        EXPECT_EQ(placement.height, c.height) << c.what;
        EXPECT_EQ(placement.position, c.position) << c.what;
    }
}

TEST(PopupPolicy, OnlyHttpsAddressesGetAPopup)
{
    struct Case {
        const char* uri;
        bool allowed;
    };
    const Case cases[] = {
        { "https://accounts.google.com/o/oauth2/auth?client_id=1", true },
        { "HTTPS://example.firebaseapp.com/__/auth/handler", true },
        { "http://example.com/", false },
        { "file:///etc/passwd", false },
        { "data:text/html,<p>x</p>", false },
        { "javascript:alert(1)", false },
        { "about:blank", false },
        { "nimbradock://app/index.html", false },
        { "nimbradock://probe/popup.html", false },
        { "ms-settings:privacy", false },
        { "https:", false },
        { "https:///path", false },
        { "https://example.com/a b", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(popup_address_allowed(c.uri), c.allowed) << c.uri;
}

TEST(PopupPolicy, PlacementStaysInsideTheWorkArea)
{
    const WindowRect work { .x = 0, .y = 0, .width = 1920, .height = 1040 };
    const WindowRect second { .x = 1920, .y = -200, .width = 1280, .height = 984 };
    struct Case {
        const char* what;
        PopupPlacement asked;
        WindowRect area;
        PopupPlacement expected;
    };
    const auto at = [](int x, int y) { return std::optional<WindowRect>(WindowRect { .x = x, .y = y }); };
    const Case cases[] = {
        { "the default fits", { 500, 640, std::nullopt }, work, { 500, 640, std::nullopt } },
        { "6000 x 6000 shrinks to the area", { 6000, 6000, std::nullopt }, work, { 1920, 1040, std::nullopt } },
        { "a position past the right edge moves in", { 500, 640, at(1800, 100) }, work, { 500, 640, at(1420, 100) } },
        { "a position above the top moves down", { 500, 640, at(10, -300) }, work, { 500, 640, at(10, 0) } },
        { "far outside, any size", { 6000, 6000, at(2147483647, -2147483647 - 1) }, work, { 1920, 1040, at(0, 0) } },
        { "on a second monitor above the first", { 500, 640, at(3000, -500) }, second, { 500, 640, at(2700, -200) } },
        { "no work area known: unchanged", { 6000, 6000, at(5, 5) }, WindowRect {}, { 6000, 6000, at(5, 5) } },
    };
    for (const Case& c : cases) {
        const PopupPlacement placed = clamp_to_work_area(c.asked, c.area);
        EXPECT_EQ(placed.width, c.expected.width) << c.what;
        EXPECT_EQ(placed.height, c.expected.height) << c.what;
        EXPECT_EQ(placed.position, c.expected.position) << c.what;
    }
}

} // namespace
} // namespace nimbradock::shell
