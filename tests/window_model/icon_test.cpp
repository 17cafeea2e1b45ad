#include <gtest/gtest.h>

#include "picture_checks.h"
#include "sim_fixture.h"
#include "window_model/window_icons.h"

namespace nimbradock::wm {
namespace {

using nlohmann::json;
using testing::decode_icon;

constexpr const char* kExe = "C:\\Apps\\app.exe";

// Icons of different colours, so a test sees which one was chosen.
json icons()
{
    return json::parse(R"([
        {"handle": 100, "colour": [200, 0, 0]},
        {"handle": 101, "colour": [0, 200, 0]},
        {"handle": 102, "colour": [0, 0, 200]},
        {"handle": 103, "colour": [200, 200, 0]},
        {"handle": 104, "colour": [0, 200, 200]},
        {"handle": 105, "colour": [200, 0, 200], "unreadable": true},
        {"handle": 110, "colour": [90, 90, 90], "size": [48, 48]},
        {"handle": 120, "colour": [10, 20, 30], "alpha": "own"},
        {"handle": 121, "colour": [10, 20, 30], "alpha": "mask"},
        {"handle": 122, "colour": [10, 20, 30], "alpha": "none"},
        {"handle": 123, "colour": [10, 20, 30], "monochrome": true},
        {"handle": 124, "colour": [10, 20, 30], "alpha": "mask", "size": [48, 48]}
    ])");
}

json scenario(json window)
{
    json entry = { { "hwnd", 1 }, { "title", "Window" }, { "pid", 10 } };
    entry.update(window);
    return { { "processes", { { { "pid", 10 }, { "path", kExe } } } }, { "icons", icons() },
        { "executable_icons", { { { "path", kExe }, { "large", 104 }, { "small", 103 } } } },
        { "windows", { entry } } };
}

struct Opaque {
    int red, green, blue;
};

// The icon is a 32 x 32 PNG whose centre has the colour and whose corner is transparent.
void expect_icon(const std::optional<std::string>& url, Opaque colour, const std::string& rule)
{
    ASSERT_TRUE(url) << rule;
    const auto png = decode_icon(*url);
    ASSERT_TRUE(png) << rule;
    EXPECT_EQ(png->width, 32) << rule;
    EXPECT_EQ(png->height, 32) << rule;
    const std::size_t centre = (16 * 32 + 16) * 4;
    EXPECT_NEAR(png->rgba[centre + 0], colour.red, 3) << rule;
    EXPECT_NEAR(png->rgba[centre + 1], colour.green, 3) << rule;
    EXPECT_NEAR(png->rgba[centre + 2], colour.blue, 3) << rule;
    EXPECT_EQ(png->rgba[centre + 3], 255) << rule;
    EXPECT_EQ(png->rgba[3], 0) << rule << ": the corner is transparent";
}

struct IconCase {
    const char* rule;
    json window;
    bool with_path;
    std::optional<Opaque> colour; // nothing: no icon
};

void PrintTo(const IconCase& c, std::ostream* out)
{
    *out << c.rule;
}

class WindowIcon : public ::testing::TestWithParam<IconCase> { };

TEST_P(WindowIcon, ComesFromTheFirstSourceThatHasOne)
{
    const IconCase& c = GetParam();
    auto desktop = testing::make_sim_desktop(scenario(c.window));
    WindowIcons window_icons(desktop);
    const auto url = window_icons.window_icon(1, c.with_path ? std::optional<std::string>(kExe) : std::nullopt);
    if (!c.colour) {
        EXPECT_FALSE(url) << c.rule;
        return;
    }
    expect_icon(url, *c.colour, c.rule);
    EXPECT_EQ(desktop.snapshot().extracted_icons_alive, 0) << "extracted icons are destroyed";
}

const IconCase kIconCases[] = {
    { "the window's big icon first", { { "icon_big", 100 }, { "icon_small", 101 }, { "class_icon", 102 } }, true,
        Opaque { 200, 0, 0 } },
    { "then its small icon", { { "icon_small", 101 }, { "class_icon", 102 } }, true, Opaque { 0, 200, 0 } },
    { "then the class's big icon", { { "icon_big", -1 }, { "class_icon", 102 }, { "class_icon_small", 103 } }, true,
        Opaque { 0, 0, 200 } },
    { "then the class's small icon", { { "class_icon_small", 103 } }, true, Opaque { 200, 200, 0 } },
    { "a hung window is not asked", { { "hung", true }, { "icon_big", 100 }, { "class_icon", 102 } }, true,
        Opaque { 0, 0, 200 } },
    { "a window that answers after 30 ms is not waited for",
        { { "reply_delay_ms", 31 }, { "icon_big", 100 }, { "class_icon", 102 } }, true, Opaque { 0, 0, 200 } },
    { "an icon that cannot be read gives way to the executable's", { { "icon_big", 105 } }, true,
        Opaque { 0, 200, 200 } },
    { "without any window icon, the executable's large icon", json::object(), true, Opaque { 0, 200, 200 } },
    { "without any icon and without a path, none", json::object(), false, std::nullopt },
    { "a 48 x 48 icon is resampled to 32 x 32", { { "icon_big", 110 } }, false, Opaque { 90, 90, 90 } },
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowIcon, ::testing::ValuesIn(kIconCases));

TEST(IconToPng, EveryAlphaRuleGivesTheSamePicture)
{
    auto desktop = testing::make_sim_desktop(scenario(json::object()));
    for (const auto& [icon, rule] : { std::pair(120, "alpha of its own"), std::pair(121, "alpha from the mask"),
             std::pair(122, "opaque where not black"), std::pair(123, "monochrome, drawn"),
             std::pair(124, "mask alpha, resampled from 48 x 48") }) {
        expect_icon(icon_to_png_data_url(desktop, icon), Opaque { 10, 20, 30 }, rule);
    }
    EXPECT_FALSE(icon_to_png_data_url(desktop, 105)) << "unreadable";
    EXPECT_FALSE(icon_to_png_data_url(desktop, 999)) << "no such icon";
}

TEST(IconCaches, ConvertAnIconOnlyOnceAndAgainWhenItChanges)
{
    auto desktop = testing::make_sim_desktop(scenario({ { "icon_big", 100 } }));
    WindowIcons window_icons(desktop);
    const auto first = window_icons.window_icon(1, std::nullopt);
    EXPECT_EQ(window_icons.window_icon(1, std::nullopt), first);
    EXPECT_EQ(desktop.icon_read_count(), 1);

    desktop.mutate([](os::sim::SimWorld& w) { w.find(1)->icon_big = 101; });
    expect_icon(window_icons.window_icon(1, std::nullopt), Opaque { 0, 200, 0 }, "the new icon");
    EXPECT_EQ(desktop.icon_read_count(), 2);
}

TEST(IconCaches, TheExecutableIconIsCachedByPath)
{
    auto desktop = testing::make_sim_desktop(scenario(json::object()));
    WindowIcons window_icons(desktop);
    const auto first = window_icons.window_icon(1, kExe);
    ASSERT_TRUE(first);
    EXPECT_EQ(window_icons.window_icon(1, kExe), first);
    EXPECT_EQ(desktop.icon_extract_count(), 1);
    EXPECT_EQ(window_icons.executable_cache_size(), 1u);
    EXPECT_EQ(desktop.snapshot().extracted_icons_alive, 0);
    // The path is compared exactly: another spelling is looked up on its own.
    EXPECT_FALSE(window_icons.window_icon(1, "c:\\apps\\APP.exe"));
}

TEST(IconCaches, AreEmptiedWholeWhenFull)
{
    BoundedCache<int> cache(2);
    for (int key = 0; key < 3; ++key)
        cache.store(key, "url");
    EXPECT_EQ(cache.size(), 3u) << "more than the limit only triggers on the next store";
    cache.store(3, "url");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.find(3), "url");
    EXPECT_FALSE(cache.find(0));
}

} // namespace
} // namespace nimbradock::wm
