#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "embed/page_assets.h"
#include "os/sim/sim_world.h"
#include "shell/page_assets.h"

namespace nimbradock::shell {
namespace {

TEST(PageAssets, TheDockPageIsBuiltIn)
{
    const embed::EmbeddedFile* index = find_page_asset("index.html");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->mime, "text/html; charset=utf-8");
    EXPECT_NE(index->text().find("<title>NimbraDock</title>"), std::string_view::npos);
    // The generated table ends every file with a zero byte outside its size.
    EXPECT_EQ(index->data[index->size], 0);
    EXPECT_EQ(find_page_asset("missing.html"), nullptr);
    EXPECT_EQ(find_page_asset("/index.html"), nullptr);
}

TEST(PageAssets, EveryAssetHasAContentTypeAndData)
{
    for (const embed::EmbeddedFile& file : embed::page_assets()) {
        EXPECT_FALSE(file.mime.empty()) << file.path;
        EXPECT_GT(file.size, 0u) << file.path;
        if (file.path.ends_with(".js")) {
            EXPECT_EQ(file.mime, "text/javascript; charset=utf-8") << file.path;
        }
        if (file.path.ends_with(".css")) {
            EXPECT_EQ(file.mime, "text/css; charset=utf-8") << file.path;
        }
    }
}

TEST(PageAssets, TheDemoDesktopIsAValidScenario)
{
    auto scenario = nlohmann::json::parse(demo_scenario_text(), nullptr, false, true);
    ASSERT_FALSE(scenario.is_discarded());
    auto world = os::sim::parse_scenario(scenario);
    ASSERT_TRUE(world) << world.error();
    EXPECT_FALSE(world->windows.empty());
}

} // namespace
} // namespace nimbradock::shell
