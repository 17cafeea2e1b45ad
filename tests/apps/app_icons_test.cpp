// The path icon cache and the shell's file icons.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/app_icons.h"
#include "picture_checks.h"
#include "sim_fixture.h"

namespace nimbradock::apps {
namespace {

using nlohmann::json;

// Icons by path, with every lookup recorded.
class FakeIconSource final : public PathIconSource {
public:
    explicit FakeIconSource(std::map<std::string, std::string> icons)
        : m_icons(std::move(icons))
    {
    }

    std::vector<PathIcon> look_up(const std::vector<std::string>& paths) override
    {
        std::vector<PathIcon> answers;
        for (const std::string& path : paths) {
            looked_up.push_back(path);
            const auto found = m_icons.find(path);
            answers.emplace_back(
                path, found == m_icons.end() ? std::nullopt : std::optional<std::string>(found->second));
        }
        return answers;
    }

    std::vector<std::string> looked_up;

private:
    std::map<std::string, std::string> m_icons;
};

const std::string kPaint = "C:\\Start\\Paint.lnk";
const std::string kNoIcon = "C:\\Start\\Plain.url";

TEST(PathIconCache, LooksUpEachPathOnceAndAnswersItOnce)
{
    PathIconCache cache;
    FakeIconSource source({ { kPaint, "data:paint" } });

    EXPECT_EQ(app_icons(cache, source, { kPaint, kPaint }), Json({ { kPaint, "data:paint" } }));
    EXPECT_EQ(app_icons(cache, source, { kPaint }), Json({ { kPaint, "data:paint" } }));
    EXPECT_EQ(source.looked_up, std::vector<std::string> { kPaint });
}

TEST(PathIconCache, RemembersPathsWithoutAnIcon)
{
    PathIconCache cache;
    FakeIconSource source({ { kPaint, "data:paint" } });

    EXPECT_EQ(app_icons(cache, source, { kNoIcon, kPaint }), Json({ { kPaint, "data:paint" } }));
    EXPECT_EQ(app_icons(cache, source, { kNoIcon }), Json::object());
    EXPECT_EQ(source.looked_up, (std::vector<std::string> { kNoIcon, kPaint }))
        << "a path without an icon is not looked up again";
}

TEST(PathIconCache, KeysArePathsExactly)
{
    PathIconCache cache;
    FakeIconSource source({ { kPaint, "data:paint" } });
    app_icons(cache, source, { kPaint });

    EXPECT_EQ(app_icons(cache, source, { "c:\\start\\paint.lnk" }), Json::object());
    EXPECT_EQ(source.looked_up.size(), 2u) << "another letter case is another path";
}

// Fills the cache with `count` entries of paths no test asks for.
void fill(PathIconCache& cache, std::size_t count)
{
    std::vector<PathIcon> entries;
    for (std::size_t i = 0; i < count; ++i)
        entries.emplace_back("C:\\filler\\" + std::to_string(i) + ".lnk", "data:filler");
    cache.store(entries);
}

struct GrowthCase {
    const char* rule;
    std::size_t held;
    std::size_t after_next_store;
};

class PathIconCacheGrowth : public ::testing::TestWithParam<GrowthCase> { };

TEST_P(PathIconCacheGrowth, ClearsOnlyPastItsLimit)
{
    const GrowthCase& c = GetParam();
    PathIconCache cache;
    fill(cache, c.held);
    ASSERT_EQ(cache.size(), c.held);
    FakeIconSource source({ { kPaint, "data:paint" } });

    EXPECT_EQ(app_icons(cache, source, { kPaint, kNoIcon }), Json({ { kPaint, "data:paint" } })) << c.rule;
    EXPECT_EQ(cache.size(), c.after_next_store) << c.rule;
    // Nothing is stored when nothing was looked up, so a full cache answers from itself.
    EXPECT_EQ(app_icons(cache, source, { kPaint }), Json({ { kPaint, "data:paint" } })) << c.rule;
    EXPECT_EQ(source.looked_up.size(), 2u) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Limit, PathIconCacheGrowth,
    ::testing::Values(GrowthCase { "1024 entries are kept", 1024, 1026 },
        GrowthCase { "1025 entries are cleared before the new ones are stored", 1025, 2 }),
    [](const ::testing::TestParamInfo<GrowthCase>& param) {
        return param.param.held == 1024 ? std::string("AtTheLimit") : std::string("PastIt");
    });

TEST(ShellFileIcons, ConvertTheShellsIconAndReleaseItAndCom)
{
    auto desktop = testing::make_sim_desktop(json::parse(R"({
        "icons": [{"handle": 7, "colour": [20, 160, 60]}, {"handle": 8, "unreadable": true}],
        "files": [
            {"path": "C:\\Start\\Paint.lnk", "icon": 7},
            {"path": "C:\\Start\\Broken.lnk", "icon": 8},
            {"path": "C:\\Start\\Plain.lnk"}
        ]})"));
    ShellFileIcons icons(desktop);

    const auto answers = icons.look_up(
        { "C:\\Start\\Paint.lnk", "C:\\Start\\Broken.lnk", "C:\\Start\\Plain.lnk", "C:\\Start\\Missing.lnk" });

    ASSERT_EQ(answers.size(), 4u);
    ASSERT_TRUE(answers[0].second);
    const auto png = testing::decode_icon(*answers[0].second);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 32);
    EXPECT_EQ(png->height, 32);
    EXPECT_EQ(png->rgba[(16 * 32 + 16) * 4 + 1], 160);
    for (std::size_t i = 1; i < answers.size(); ++i)
        EXPECT_FALSE(answers[i].second) << answers[i].first;
    const auto world = desktop.snapshot();
    EXPECT_EQ(world.extracted_icons_alive, 0) << "every icon the shell handed out is destroyed";
    EXPECT_EQ(world.com_apartments, 0) << "COM is left again";
    EXPECT_EQ(world.programs.file_icon_lookups, 4);
}

TEST(ShellFileIcons, LookUpAlsoWhenComCannotBeEntered)
{
    auto desktop = testing::make_sim_desktop(json::parse(R"({
        "com_fails": true,
        "icons": [{"handle": 7}],
        "files": [{"path": "C:\\Start\\Paint.lnk", "icon": 7}]})"));
    ShellFileIcons icons(desktop);

    const auto answers = icons.look_up({ "C:\\Start\\Paint.lnk" });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].second);
    EXPECT_EQ(desktop.snapshot().com_apartments, 0);
}

} // namespace
} // namespace nimbradock::apps
