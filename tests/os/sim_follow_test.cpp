// A real window that a simulated one stands for follows it: every rectangle and region set on
// the simulated window is told, with what the window now is, after the desktop's lock is
// released (so the follower may ask the desktop again).

#include <gtest/gtest.h>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

TEST(SimFollow, RectanglesAndRegionsOfTheFollowedWindowAreTold)
{
    SimWorld world;
    for (WindowHandle handle : { 5, 6 }) {
        SimWindow window;
        window.handle = handle;
        world.windows.push_back(window);
    }
    SimDesktop desktop(std::move(world));
    std::vector<SimDesktop::Placement> told;
    desktop.follow_window(5, [&](const SimDesktop::Placement& placement) {
        told.push_back(placement);
        EXPECT_TRUE(desktop.is_window(5)) << "the lock is released before the follower runs";
    });

    ASSERT_TRUE(desktop.set_window_pos(5, insert_after::kTopmost, Rect { 0, 0, 1920, 1040 }, 0));
    ASSERT_TRUE(desktop.set_window_region(5, desktop.create_rect_region(Rect { 0, 0, 1920, 165 }), Redraw::Yes));
    ASSERT_TRUE(desktop.set_window_pos(6, insert_after::kTop, Rect { 1, 1, 2, 2 }, 0)) << "another window";
    ASSERT_EQ(told.size(), 2U);
    EXPECT_EQ(told[0].rect, (Rect { 0, 0, 1920, 1040 }));
    EXPECT_FALSE(told[0].region);
    ASSERT_TRUE(told[1].region);
    EXPECT_EQ(told[1].region->parts, (std::vector<Rect> { { 0, 0, 1920, 165 } }));

    desktop.follow_window(5, {});
    ASSERT_TRUE(desktop.set_window_pos(5, insert_after::kTop, Rect { 0, 0, 10, 10 }, 0));
    EXPECT_EQ(told.size(), 2U) << "no follower after it stopped";
}

} // namespace
} // namespace nimbradock::os::sim
