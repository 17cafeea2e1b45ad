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

} // namespace
} // namespace nimbradock::shell
