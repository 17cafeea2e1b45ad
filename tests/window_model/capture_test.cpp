/*
 * Drives Capture against a simulated desktop built from JSON scenarios, and checks both the
 * thumbnails it returns and the state it leaves behind. scenario, window and minimised build the
 * JSON. CaptureDesk wires a SimDesktop, a Discovery, a RecentlyPlaced list and a bar-thickness
 * callback into one Capture, and each test then calls capture_thumbnail or capture_thumbnails and
 * decodes the returned JPEG data URL. On-screen windows are checked for size and border cropping;
 * minimised windows are also checked for coming back exactly as they were, for focus and for the
 * time spent waiting. visible_crop, has_visible_content and the simulator's own capture size limit
 * are checked directly.
 */
#include <atomic>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "picture_checks.h"
#include "sim_fixture.h"
#include "window_model/capture.h"
#include "window_model/direct_capture.h"

namespace nimbradock::wm {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::decode_thumbnail;

// Corner and centre pixels of decoded thumbnails are compared with this colour, so a black border
// left inside the crop or a blank capture shows up as a mismatch.
constexpr int kColour[3] = { 70, 130, 180 }; // the simulated windows' content colour

// Every scenario has the dock as pid 4200, a plain app process 10 and an elevated process 13, so a
// case picks its behaviour just by the pid it gives a window.
json scenario(json windows, json extra = json::object())
{
    json s = { { "dock", { { "pid", 4200 } } },
        { "processes",
            { { { "pid", 10 }, { "path", "C:\\Apps\\app.exe" } },
                { { "pid", 13 }, { "path", "C:\\Tools\\admin.exe" }, { "elevated", true } },
                { { "pid", 4200 }, { "path", "C:\\Program Files\\NimbraDock\\nimbradock.exe" } } } },
        { "windows", std::move(windows) } };
    // update replaces whole top-level keys, so an extra "processes" or "windows" entry overrides
    // the default rather than merging into it.
    if (extra.is_object())
        s.update(extra);
    return s;
}

// Defaults to handle 1 of the plain app process with an 800 x 600 rect at (100, 100); each
// override key replaces its default wholesale.
json window(json overrides)
{
    json entry = { { "hwnd", 1 }, { "title", "Window" }, { "pid", 10 }, { "rect", { 100, 100, 900, 700 } } };
    if (overrides.is_object())
        entry.update(overrides);
    return entry;
}

// A minimised window whose normal place is 800 x 600.
json minimised(json overrides = json::object())
{
    // The rect is the parked -32000 position, 160 x 28, so only normal_rect carries the size a
    // thumbnail should use; overrides are applied afterwards, so a case can replace normal_rect
    // too.
    json entry = window({ { "minimized", true }, { "rect", { -32000, -32000, -31840, -31972 } },
        { "normal_rect", { 100, 100, 900, 700 } } });
    if (overrides.is_object())
        entry.update(overrides);
    return entry;
}

// Members initialise in declaration order, so desktop must precede discovery, and desktop,
// discovery and placed must all precede capture, which is constructed from them.
struct CaptureDesk {
    explicit CaptureDesk(const json& s)
        : desktop(testing::make_sim_desktop(s))
        , discovery(desktop, desktop)
    {
    }
    os::sim::SimDesktop desktop;
    Discovery discovery;
    RecentlyPlaced placed;
    // The thickness lambda loads these each time it runs, so a test can change bar_height after
    // construction and see thumbnail_box follow.
    std::atomic<std::int32_t> bar_height { 165 };
    std::atomic<std::int32_t> bar_width { 200 };
    Capture capture { desktop, discovery, placed, [this] {
                         return BarThickness { bar_height.load(), bar_width.load() };
                     } };
};

// Each channel must lie within 12 of kColour; pixel indexes packed RGB triples, so 0 is the
// top-left pixel and width * height - 1 the bottom-right.
bool near_content_colour(const std::vector<std::uint8_t>& rgb, std::size_t pixel)
{
    for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(int { rgb[pixel * 3 + c] } - kColour[c]) > 12)
            return false;
    }
    return true;
}

// --- Thumbnails of windows on screen ---------------------------------------------------------

struct DirectCase {
    const char* rule;
    json window;
    std::optional<std::pair<int, int>> size; // nothing: no thumbnail
    bool borders_cut = true; // the corners show the content, not the black borders
};

// googletest prints parameters through this, so a failing case is reported by its rule sentence.
void PrintTo(const DirectCase& c, std::ostream* out)
{
    *out << c.rule;
}

class DirectThumbnail : public ::testing::TestWithParam<DirectCase> { };

// Captures handle 1 into the default 280 x 180 box; an empty expected size means capture_thumbnail
// must return nothing, otherwise the URL must decode to exactly that size.
TEST_P(DirectThumbnail, SizeAndCrop)
{
    const DirectCase& c = GetParam();
    CaptureDesk setup(scenario({ c.window }));
    const auto url = setup.capture.capture_thumbnail(1, setup.capture.thumbnail_box());
    if (!c.size) {
        EXPECT_FALSE(url) << c.rule;
        return;
    }
    ASSERT_TRUE(url) << c.rule;
    const auto jpeg = decode_thumbnail(*url);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(std::pair(jpeg->width, jpeg->height), *c.size) << c.rule;
    // The invisible borders (black) are cut away: the corners show the content.
    const auto last = static_cast<std::size_t>(jpeg->width) * static_cast<std::size_t>(jpeg->height) - 1;
    // Skipped where the crop is widened past the frame, because the added columns lie outside the
    // visible content.
    if (c.borders_cut) {
        EXPECT_TRUE(near_content_colour(jpeg->rgb, 0)) << c.rule;
        EXPECT_TRUE(near_content_colour(jpeg->rgb, last)) << c.rule;
    }
}

const DirectCase kDirectCases[] = {
    { "a 1920 x 1080 visible frame inside invisible borders",
        window({ { "rect", { -7, 0, 1927, 1087 } }, { "frame_inset", { 7, 0, 7, 7 } } }), std::pair(280, 158) },
    { "a 200 x 100 window is not enlarged", window({ { "rect", { 0, 0, 200, 100 } } }), std::pair(200, 100) },
    { "the whole window when the frame is unknown",
        window({ { "rect", { 0, 0, 560, 360 } }, { "frame_inset", "fails" } }), std::pair(280, 180) },
    // 16 x 400 scaled by 180 / 400.
    { "a frame narrower than 16 pixels is widened to 16",
        window({ { "rect", { 0, 0, 400, 400 } }, { "frame_inset", { 100, 0, 290, 0 } } }), std::pair(7, 180), false },
    { "a printing failure falls back to copying the window", window({ { "pixels", { { "print", "fails" } } } }),
        std::pair(240, 180) },
    { "a window narrower than 32 pixels", window({ { "rect", { 0, 0, 31, 400 } } }), std::nullopt },
    { "a window lower than 32 pixels", window({ { "rect", { 0, 0, 400, 31 } } }), std::nullopt },
    // The crop would have to start at 790 and be at least 16 wide in a window 800 wide.
    { "a frame starting 10 pixels before the right edge",
        window({ { "rect", { 0, 0, 800, 600 } }, { "frame_inset", { 790, 0, 0, 0 } } }), std::nullopt },
    { "printing and copying both fail", window({ { "pixels", { { "print", "fails" }, { "copy", "fails" } } } }),
        std::nullopt },
};

INSTANTIATE_TEST_SUITE_P(Cases, DirectThumbnail, ::testing::ValuesIn(kDirectCases));

// A bar height of 165 gives the 280 x 180 box and 320 gives 543 x 349. A 1920 x 1080 window then
// fits by width: 543 / 1920 = 0.283, giving 543 x 305.4, rounded to 305. Heights past the bar's
// maximum keep the largest box.
TEST(ThumbnailBox, GrowsWithTheBar)
{
    CaptureDesk setup(scenario({ window({ { "rect", { 0, 0, 1920, 1080 } } }) }));
    EXPECT_EQ(setup.capture.thumbnail_box(), (imaging::ThumbnailBox { 280, 180 }));
    setup.bar_height = 320;
    EXPECT_EQ(setup.capture.thumbnail_box(), (imaging::ThumbnailBox { 543, 349 }));
    const auto jpeg = decode_thumbnail(setup.capture.capture_thumbnail(1, setup.capture.thumbnail_box()).value_or(""));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(std::pair(jpeg->width, jpeg->height), std::pair(543, 305));
    setup.bar_height = 5000; // beyond what the bar can be: the largest box
    EXPECT_EQ(setup.capture.thumbnail_box(), (imaging::ThumbnailBox { 543, 349 }));
}

// The crop is the frame made relative to the window's top-left and clipped to the window. For
// example, frame (107, 100, 493, 393) minus origin (100, 100) gives (7, 0, 393, 293). An empty or
// absent frame means the whole 400 x 300 window, and fewer than 16 pixels left in either direction
// means no crop.
TEST(VisibleCrop, KeepsTheFrameInsideTheWindow)
{
    const os::Rect window { 100, 100, 500, 400 };
    EXPECT_EQ(visible_crop(window, std::nullopt), (os::Rect { 0, 0, 400, 300 }));
    EXPECT_EQ(visible_crop(window, os::Rect { 300, 300, 300, 350 }), (os::Rect { 0, 0, 400, 300 })) << "empty frame";
    EXPECT_EQ(visible_crop(window, os::Rect { 107, 100, 493, 393 }), (os::Rect { 7, 0, 393, 293 }));
    EXPECT_EQ(visible_crop(window, os::Rect { 0, 0, 900, 900 }), (os::Rect { 0, 0, 400, 300 }))
        << "frame larger than the window";
    EXPECT_EQ(visible_crop(window, os::Rect { 489, 100, 500, 400 }), std::nullopt) << "11 pixels left on the right";
    EXPECT_EQ(visible_crop(window, os::Rect { 100, 385, 500, 400 }), std::nullopt) << "15 pixels left at the bottom";
}

// Levels 0 and 6 are rejected and 7 accepted, so the brightness cut lies between them. Pictures
// under 8 pixels wide, and pixel data shorter than width * height * 3, are rejected rather than
// read.
TEST(ContentTest, RejectsBlackAndNearlyBlackPictures)
{
    auto picture = [](int w, int h, std::uint8_t level) {
        return imaging::RgbImage { w, h, std::vector<std::uint8_t>(std::size_t(w * h * 3), level) };
    };
    EXPECT_FALSE(has_visible_content(picture(100, 100, 0)));
    EXPECT_FALSE(has_visible_content(picture(100, 100, 6)));
    EXPECT_TRUE(has_visible_content(picture(100, 100, 7)));
    EXPECT_FALSE(has_visible_content(picture(7, 100, 200))) << "too narrow";
    EXPECT_TRUE(has_visible_content(picture(8, 8, 200))) << "the smallest picture still has a sample";
    auto short_data = picture(100, 100, 200);
    short_data.rgb.resize(short_data.rgb.size() - 1);
    EXPECT_FALSE(has_visible_content(short_data));

    // One bright pixel in a hundred samples is enough; the top rows and the side columns are
    // not looked at (title bars and borders).
    auto dot = picture(100, 100, 0);
    // Writes only the red channel; the final expectation shows that this alone makes a pixel count
    // as bright.
    const auto set = [&](int x, int y) { dot.rgb[std::size_t((y * 100 + x) * 3)] = 255; };
    set(50, 10); // above the sampled rows
    set(2, 50); // left of the sampled columns
    EXPECT_FALSE(has_visible_content(dot));
    set(50, 50);
    EXPECT_FALSE(has_visible_content(dot)) << "1 of 33 x 39 samples is under 1 %";
    // Enough of these fifteen pixels fall on sampled columns to lift the share of bright samples
    // over the cut that the single centre pixel missed.
    for (int x = 10; x < 40; x += 2)
        set(x, 50);
    EXPECT_TRUE(has_visible_content(dot));
}

// --- Minimised windows ----------------------------------------------------------------------

// What a capture must put back: everything the user could notice.
struct WindowState {
    bool iconic;
    std::uint32_t ex_style;
    std::optional<os::LayeredAttributes> layered;
    bool transitions_disabled;
    std::optional<os::WindowPlacement> placement;
    // Defaulted equality compares every field, so any style bit, layered attribute, transition
    // flag or placement left changed fails the before-and-after check.
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The window is read from a snapshot and dereferenced without a check, so the handle must exist in
// the scenario.
WindowState state_of(os::sim::SimDesktop& desktop, os::WindowHandle handle)
{
    const auto world = desktop.snapshot();
    const auto* w = world.find(handle);
    return { w->iconic, w->ex_style, w->layered, w->transitions_disabled, desktop.window_placement(handle) };
}

struct MinimisedCase {
    const char* rule;
    json window;
    bool gets_thumbnail;
    // Merged into the scenario's top level, for cases that need more than a window override.
    json extra = json::object();
};

void PrintTo(const MinimisedCase& c, std::ostream* out)
{
    *out << c.rule;
}

class MinimisedThumbnail : public ::testing::TestWithParam<MinimisedCase> { };

// Window 2 is made foreground first, so the test can check that capturing window 1 neither takes
// focus nor leaves the window altered.
TEST_P(MinimisedThumbnail, EndsAsItWas)
{
    const MinimisedCase& c = GetParam();
    CaptureDesk setup(scenario({ c.window, window({ { "hwnd", 2 }, { "title", "Front" } }) }, c.extra));
    setup.desktop.mutate([](os::sim::SimWorld& w) { w.foreground = 2; });
    const WindowState before = state_of(setup.desktop, 1);
    const auto start = setup.desktop.clock().now();

    const auto url = setup.capture.capture_thumbnail(1, setup.capture.thumbnail_box());

    EXPECT_EQ(url.has_value(), c.gets_thumbnail) << c.rule;
    if (url) {
        const auto jpeg = decode_thumbnail(*url);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(std::pair(jpeg->width, jpeg->height), std::pair(240, 180)) << "the normal size, reduced";
        // Index 240 * 90 + 120 is row 90, column 120, the centre of the 240 x 180 picture, so a
        // black picture or one of the parked window fails here.
        EXPECT_TRUE(near_content_colour(jpeg->rgb, 240 * 90 + 120)) << c.rule;
    }
    EXPECT_EQ(state_of(setup.desktop, 1), before) << c.rule;
    EXPECT_EQ(setup.desktop.foreground_window(), 2) << c.rule;
    // No window may still be marked as under invisible capture once the call returns.
    EXPECT_EQ(setup.capture.window_under_invisible_capture(), os::kNoWindow) << c.rule;
    // Waits of 25 and 40 ms add up to 65 ms, which is why a window painting 30 ms after restore
    // succeeds and one painting at 66 ms does not.
    EXPECT_LE(setup.desktop.clock().now() - start, 65ms) << "waits of 25 and 40 ms at the most";
}

// A thumbnail is expected only for a window the dock may touch: not its own process, not elevated
// above it, and not cloaked, hung, replying after more than 50 ms or hidden. Its normal place must
// also be on screen and at least 32 pixels across, and it must restore, layer and print within the
// waits. Every case must end as it began.
const MinimisedCase kMinimisedCases[] = {
    { "a plain minimised window", minimised(), true },
    { "a window that paints 30 ms after it is restored", minimised({ { "pixels", { { "paint_delay_ms", 30 } } } }),
        true },
    { "a layered window keeps its attributes",
        minimised(
            { { "layered", { { "key", 0x00FF00 }, { "alpha", 200 }, { "flags", { "LWA_ALPHA", "LWA_COLORKEY" } } } } }),
        true },
    { "a window that comes back maximised still does", minimised({ { "restore_maximized", true } }), true },
    { "a window without DWM", minimised({ { "frame_inset", "fails" } }), true },
    { "a window of the dock's own process", minimised({ { "pid", 4200 } }), false },
    { "an elevated window while the dock is not elevated", minimised({ { "pid", 13 } }), false },
    { "a window on another virtual desktop", minimised({ { "cloaked", 2 } }), false },
    { "a hung window", minimised({ { "hung", true } }), false },
    { "a window that answers later than 50 ms", minimised({ { "reply_delay_ms", 60 } }), false },
    { "a hidden window", minimised({ { "visible", false } }), false },
    { "a window parked off screen in its normal place",
        minimised({ { "normal_rect", { -32000, -32000, -31000, -31000 } } }), false },
    { "a window whose normal place is 31 pixels wide", minimised({ { "normal_rect", { 0, 0, 31, 400 } } }), false },
    { "a window whose prints stay black", minimised({ { "pixels", { { "print", "black" } } } }), false },
    { "a window that paints too late for the third attempt", minimised({ { "pixels", { { "paint_delay_ms", 66 } } } }),
        false },
    { "a window that refuses to restore", minimised({ { "refuses", { "restore" } } }), false },
    { "a window that needs time to restore", minimised({ { "show_delay_ms", 100 } }), false },
    { "a window that cannot be made layered", minimised({ { "layered_bit_locked", true } }), false },
    { "a layered window whose attributes cannot be read", minimised({ { "layered", "updated" } }), false },
    // Made layered, it would stay undrawn if the added style bit were left on.
    { "a window whose transparency cannot be set", minimised({ { "set_layered_fails", true } }), false },
    { "a window whose printing fails (no copy fallback while hidden)",
        minimised({ { "pixels", { { "print", "fails" } } } }), false },
};

INSTANTIATE_TEST_SUITE_P(Cases, MinimisedThumbnail, ::testing::ValuesIn(kMinimisedCases));

// A window made fully transparent by its own attributes still gives a thumbnail, and is expected
// to be left with alpha 255 under the alpha flag instead of its former alpha 0.
TEST(MinimisedThumbnail, FullyTransparentByItsOwnAttributesComesBackVisible)
{
    CaptureDesk setup(scenario({ minimised({ { "layered", { { "alpha", 0 }, { "flags", { "LWA_ALPHA" } } } } }) }));
    EXPECT_TRUE(setup.capture.capture_thumbnail(1, setup.capture.thumbnail_box()));
    EXPECT_EQ(setup.desktop.layered_attributes(1), (os::LayeredAttributes { 0, 255, os::lwa::kAlpha }));
}

// A window recorded less than 5000 ms before capture stays restored afterwards instead of being
// minimised again. Exactly 5000 ms is too old, and a record time in the future still counts as
// recent. The clock is first advanced 10 s so that now - recorded_ago stays past its start.
TEST(MinimisedThumbnail, RecentlyPlacedWindowsStayOnScreen)
{
    for (const auto& [recorded_ago, stays] :
        { std::pair(0ms, true), std::pair(4999ms, true), std::pair(5000ms, false), std::pair(-1000ms, true) }) {
        CaptureDesk setup(scenario({ minimised(), window({ { "hwnd", 2 } }) }));
        setup.desktop.sim_clock().advance(10s);
        const auto now = setup.desktop.clock().now();
        // The record lists handles 7 and 1; only the presence of 1 matters for this window.
        setup.placed.record({ 7, 1 }, now - recorded_ago);
        EXPECT_TRUE(setup.capture.capture_thumbnail(1, setup.capture.thumbnail_box()));
        EXPECT_EQ(setup.desktop.is_iconic(1), !stays) << "placed " << recorded_ago.count() << " ms before";
        if (stays) {
            // A kept window is last in enum_windows order, the back of the z-order.
            EXPECT_EQ(setup.desktop.enum_windows().back(), 1) << "left behind every other window, where capture put it";
        }
        EXPECT_EQ(setup.desktop.window_ex_style(1) & os::ex_style::kLayered, 0u)
            << "the layering is put back either way";
    }
}

TEST(MinimisedThumbnail, OtherWindowsOnTheRecentListDoNotCount)
{
    // Only handle 7 is recorded, so window 1 is minimised again after capture.
    CaptureDesk setup(scenario({ minimised() }));
    setup.placed.record({ 7 }, setup.desktop.clock().now());
    EXPECT_TRUE(setup.capture.capture_thumbnail(1, setup.capture.thumbnail_box()));
    EXPECT_TRUE(setup.desktop.is_iconic(1));
}

// --- capture_thumbnails ----------------------------------------------------------------------

TEST(CaptureThumbnails, SkipsWhatCannotBeCaptured)
{
    // Window 2 belongs to the elevated process 13, and window 3 is 20 x 20, under the 32-pixel
    // minimum.
    CaptureDesk setup(scenario({ window({}), window({ { "hwnd", 2 }, { "pid", 13 } }),
        window({ { "hwnd", 3 }, { "rect", { 0, 0, 20, 20 } } }) }));
    // 0 and -1 are not handles and 99 does not exist; the repeated 1 must yield a single entry.
    const Thumbnails thumbnails = setup.capture.capture_thumbnails({ 0, -1, 99, 2, 3, 1, 1 });
    ASSERT_EQ(thumbnails.size(), 1u) << "no handles of 0 or less, gone, elevated or too small";
    EXPECT_EQ(thumbnails[0].first, 1);
}

// --- the simulated system's capture limit -------------------------------------------------------

TEST(SimCapture, RefusesPicturesLargerThanTheSystemGives)
{
    struct Case {
        os::PixelSize window;
        os::PixelSize destination;
        bool captured;
    };
    // 16384 x 16385 is one row over the limit. 65536 x 65536 is 2^32 pixels, which wraps a 32-bit
    // count to 0 and must still be refused. An oversized destination is refused as well.
    const Case cases[] = {
        { { 800, 600 }, { 160, 120 }, true },
        { { 31000, 31000 }, { 160, 120 }, false }, // a window dragged far past every screen
        { { 16384, 16385 }, { 160, 120 }, false }, // one row over the limit
        { { 65536, 65536 }, { 160, 120 }, false }, // the pixel count overflows 32 bits
        { { 800, 600 }, { 20000, 20000 }, false },
    };
    CaptureDesk setup(scenario({ window({}) }));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height) + " to "
            + std::to_string(c.destination.width) + "x" + std::to_string(c.destination.height));
        // A null capture means the request was refused; the same window serves every case.
        EXPECT_EQ(setup.desktop.begin_window_capture(1, c.window, c.destination) != nullptr, c.captured);
    }
}

} // namespace
} // namespace nimbradock::wm
