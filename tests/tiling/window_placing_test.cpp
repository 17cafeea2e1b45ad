// Placing one window into a slot rectangle: the visible frame lands on the slot whatever the
// window's invisible borders, windows of fixed size are centred and keep their size, and the
// check of where windows landed looks at resizable windows only.

#include <gtest/gtest.h>

#include "tiling/window_placing.h"
#include "window_model/sim_fixture.h"

namespace nimbradock::tiling {
namespace {

using nlohmann::json;

constexpr os::Rect kLeftHalf { 0, 165, 960, 1040 };
constexpr os::Rect kRightHalf { 960, 165, 1920, 1040 };

json resizable(json overrides = json::object())
{
    json window = { { "hwnd", 1 }, { "style", { "WS_OVERLAPPEDWINDOW" } }, { "rect", { 100, 100, 900, 700 } } };
    window.update(overrides);
    return window;
}

// A dialog: caption and system menu, no resizing frame.
json dialog(json overrides = json::object())
{
    json window = { { "hwnd", 1 }, { "style", { "WS_CAPTION", "WS_SYSMENU" } }, { "rect", { 50, 60, 450, 360 } } };
    window.update(overrides);
    return window;
}

struct PlaceCase {
    const char* name;
    json window;
    os::Rect slot;
    os::Rect window_rect; // where the window rectangle ends
    os::Rect frame; // where its visible frame ends
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlaceWindow : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(PlaceWindow, PutsTheVisibleFrameOnTheSlot)
{
    const PlaceCase& c = GetParam();
    auto desktop = testing::make_sim_desktop({ { "windows", { c.window } } });
    EXPECT_TRUE(place_window(desktop, 1, c.slot, KeepZ::No));
    EXPECT_EQ(desktop.window_rect(1), c.window_rect);
    EXPECT_EQ(visible_bounds(desktop, 1), c.frame);
    EXPECT_FALSE(desktop.is_zoomed(1));
}

const PlaceCase kPlaceCases[] = {
    { "no borders", resizable(), kLeftHalf, kLeftHalf, kLeftHalf },
    { "7 px borders left, right and bottom are added", resizable({ { "frame_inset", { 7, 0, 7, 7 } } }), kLeftHalf,
        { -7, 165, 967, 1047 }, kLeftHalf },
    { "32 px borders still count", resizable({ { "frame_inset", { 32, 1, 32, 32 } } }), kRightHalf,
        { 928, 164, 1952, 1072 }, kRightHalf },
    { "a border of 33 px cancels them all", resizable({ { "frame_inset", { 7, 0, 7, 33 } } }), kLeftHalf, kLeftHalf,
        { 7, 165, 953, 1007 } },
    { "a frame wider than the window adds nothing on that side", resizable({ { "frame_inset", { -3, 0, 7, 7 } } }),
        kLeftHalf, { 0, 165, 967, 1047 }, { -3, 165, 960, 1040 } },
    { "no DWM frame: the window rectangle is the frame", resizable({ { "frame_inset", "fails" } }), kLeftHalf,
        kLeftHalf, kLeftHalf },
    { "a slot below 120 px grows to 120", resizable(), { 10, 20, 50, 60 }, { 10, 20, 130, 140 }, { 10, 20, 130, 140 } },
    { "a maximised window is restored into the slot", resizable({ { "maximized", true } }), kRightHalf, kRightHalf,
        kRightHalf },
    { "a dialog keeps its size and is centred", dialog(), kLeftHalf, { 280, 452, 680, 752 }, { 280, 452, 680, 752 } },
    { "a dialog larger than its slot starts at the slot's corner", dialog({ { "rect", { 0, 0, 1200, 1000 } } }),
        kRightHalf, { 960, 165, 2160, 1165 }, { 960, 165, 2160, 1165 } },
    { "a dialog's borders are compensated too", dialog({ { "frame_inset", { 7, 0, 7, 7 } } }), kLeftHalf,
        { 280, 456, 680, 756 }, { 287, 456, 673, 749 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, PlaceWindow, ::testing::ValuesIn(kPlaceCases));

TEST(PlaceWindow, RaisesTheWindowUnlessToldToKeepItsPlace)
{
    auto desktop = testing::make_sim_desktop({ { "windows", { { { "hwnd", 2 } }, resizable() } } });
    EXPECT_TRUE(place_window(desktop, 1, kLeftHalf, KeepZ::Yes));
    EXPECT_EQ(desktop.enum_windows(), (std::vector<os::WindowHandle> { 2, 1 }));
    EXPECT_TRUE(place_window(desktop, 1, kLeftHalf, KeepZ::No));
    EXPECT_EQ(desktop.enum_windows(), (std::vector<os::WindowHandle> { 1, 2 }));
    const auto calls = desktop.snapshot().window_calls;
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].flags, os::swp::kShowWindow | os::swp::kNoActivate | os::swp::kNoZOrder);
    EXPECT_EQ(calls[1].flags, os::swp::kShowWindow | os::swp::kNoActivate);
}

TEST(PlaceWindow, AnswersWhetherTheMoveWorked)
{
    auto desktop = testing::make_sim_desktop({ { "windows", { resizable({ { "set_pos_fails", true } }) } } });
    EXPECT_FALSE(place_window(desktop, 1, kLeftHalf, KeepZ::No));
    EXPECT_FALSE(place_window(desktop, 99, kLeftHalf, KeepZ::No)) << "no such window";
}

TEST(VisibleBounds, NoneForMinimisedParkedOrMissingWindows)
{
    auto desktop = testing::make_sim_desktop({ { "windows",
        { resizable({ { "minimized", true } }),
            { { "hwnd", 2 }, { "rect", { -32000, -32000, -31800, -31900 } }, { "frame_inset", "fails" } },
            { { "hwnd", 3 }, { "rect", { 10, 10, 10, 400 } }, { "frame_inset", "fails" } },
            { { "hwnd", 4 }, { "rect", { 10, 10, 400, 400 } }, { "frame_inset", { 0, 0, 390, 0 } } } } } });
    EXPECT_FALSE(visible_bounds(desktop, 1)) << "minimised";
    EXPECT_FALSE(visible_bounds(desktop, 2)) << "parked off screen";
    EXPECT_FALSE(visible_bounds(desktop, 3)) << "empty";
    EXPECT_EQ(visible_bounds(desktop, 4), (os::Rect { 10, 10, 400, 400 })) << "an empty frame: the window rectangle";
    EXPECT_FALSE(visible_bounds(desktop, 99));
}

TEST(MisplacedSlots, ResizableWindowsOffByMoreThanTwoPixels)
{
    auto desktop = testing::make_sim_desktop({ { "windows",
        { resizable({ { "hwnd", 1 } }), resizable({ { "hwnd", 2 } }), resizable({ { "hwnd", 3 } }),
            dialog({ { "hwnd", 4 } }), resizable({ { "hwnd", 5 } }) } } });
    const std::vector<PlacedSlot> slots = { { 1, kLeftHalf }, { 2, kLeftHalf }, { 3, kLeftHalf }, { 4, kLeftHalf },
        { 5, kLeftHalf }, { 6, kLeftHalf } };
    const std::vector<std::optional<os::Rect>> bounds
        = { os::Rect { 2, 163, 962, 1042 }, os::Rect { 0, 165, 960, 1043 }, std::nullopt,
              os::Rect { 400, 400, 500, 500 }, os::Rect { -3, 165, 960, 1040 }, os::Rect { 400, 400, 500, 500 } };
    EXPECT_EQ(misplaced_slots(desktop, slots, bounds), (std::vector<std::size_t> { 1, 4 }))
        << "2 px is within tolerance, unknown bounds and dialogs are never misplaced, window 6 is gone";
}

struct LayeredCase {
    const char* name;
    json layered;
    os::WindowHandle under_capture;
    std::uint8_t alpha;
};

void PrintTo(const LayeredCase& c, std::ostream* out)
{
    *out << c.name;
}

class RepairTransparency : public ::testing::TestWithParam<LayeredCase> { };

TEST_P(RepairTransparency, MakesAFullyTransparentWindowVisible)
{
    const LayeredCase& c = GetParam();
    auto desktop = testing::make_sim_desktop({ { "windows", { resizable({ { "layered", c.layered } }) } } });
    const auto before = desktop.layered_attributes(1);
    repair_transparency(desktop, 1, c.under_capture);
    const auto after = desktop.layered_attributes(1);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->alpha, c.alpha);
    EXPECT_EQ(after->colour_key, before->colour_key);
    EXPECT_EQ(after->flags, before->flags);
}

const LayeredCase kLayeredCases[] = {
    { "alpha 0 becomes 255, key and flags kept",
        { { "key", 0x00FF00 }, { "alpha", 0 }, { "flags", { "LWA_ALPHA", "LWA_COLORKEY" } } }, os::kNoWindow, 255 },
    { "a window under invisible capture is left alone", { { "alpha", 0 }, { "flags", { "LWA_ALPHA" } } }, 1, 0 },
    { "half transparent stays so", { { "alpha", 128 }, { "flags", { "LWA_ALPHA" } } }, os::kNoWindow, 128 },
    { "alpha without LWA_ALPHA means nothing", { { "alpha", 0 }, { "flags", { "LWA_COLORKEY" } } }, os::kNoWindow, 0 },
};

INSTANTIATE_TEST_SUITE_P(Cases, RepairTransparency, ::testing::ValuesIn(kLayeredCases));

} // namespace
} // namespace nimbradock::tiling
