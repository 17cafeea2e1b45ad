#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "window_model/process_identity.h"

namespace nimbradock::wm {
namespace {

using nlohmann::json;
using testing::make_sim_desktop;

TEST(ProcessIdentity, LastPathComponent)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { "C:\\Windows\\notepad.exe", "notepad.exe" },
        { "C:\\Tools\\", "Tools" },
        { "/usr/bin/app", "app" },
        { "plain.exe", "plain.exe" },
        { "C:\\", std::nullopt },
        { "C:", std::nullopt },
        { "C:\\dir\\..", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(last_path_component(path), name) << path;
}

TEST(ProcessIdentity, CacheStoresOnlySuccessfulLookups)
{
    auto desktop = make_sim_desktop(json::parse(R"({
        "processes": [{"pid": 10, "path": "C:\\a.exe"}, {"pid": 11, "open": false}]
    })"));
    ProcessIdentityCache cache;
    EXPECT_EQ(cache.get(desktop, 1, 10).process_name, "a.exe");
    EXPECT_EQ(cache.get(desktop, 1, 10).process_name, "a.exe");
    EXPECT_EQ(desktop.open_process_count(), 1);

    EXPECT_EQ(cache.get(desktop, 2, 11).process_name, "Application");
    EXPECT_EQ(cache.get(desktop, 2, 11).process_name, "Application");
    EXPECT_EQ(desktop.open_process_count(), 3) << "a failed lookup is tried again";

    // The process comes up readable later: the next lookup finds it.
    desktop.mutate([](os::sim::SimWorld& world) {
        world.processes[11].can_open = true;
        world.processes[11].image_path = u"C:\\b.exe";
    });
    EXPECT_EQ(cache.get(desktop, 2, 11).process_name, "b.exe");

    // A reused handle with another process id is a new key.
    EXPECT_EQ(cache.get(desktop, 1, 11).process_name, "b.exe");
    EXPECT_EQ(cache.size(), 3u);
}

TEST(ProcessIdentity, CacheEmptiesPastItsLimit)
{
    auto desktop = make_sim_desktop(json::parse(R"({"processes": [{"pid": 10, "path": "C:\\a.exe"}]})"));
    ProcessIdentityCache cache;
    for (WindowHandle window = 1; window <= 513; ++window)
        cache.get(desktop, window, 10);
    EXPECT_EQ(cache.size(), 513u);
    cache.get(desktop, 514, 10);
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace
} // namespace nimbradock::wm
