// The catalogue over a real folder tree: two Start-menu roots in a fresh directory, named by the
// simulated desktop's environment, read through the file system like the real ones.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/installed_apps.h"
#include "sim_fixture.h"

namespace nimbradock::apps {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class Root { AllUsers, CurrentUser };

struct ShortcutRow {
    const char* rule;
    Root root;
    std::string file; // below the root's Programs folder, '/' between folders
    std::optional<std::string> listed_as; // nothing: left out
};

// Every row is one file of the same tree; together they make one catalogue.
const std::vector<ShortcutRow> kTree = {
    { "a shortcut is listed under its name without the extension", Root::AllUsers, "Paint.lnk", "Paint" },
    { "the all-users shortcut hides a current-user one of the same key", Root::CurrentUser, "paint.LNK", {} },
    { "uninstallers are left out", Root::AllUsers, "Uninstall App.lnk", {} },
    { "help in a folder is left out", Root::AllUsers, "Tools/App Help.lnk", {} },
    { "the word help anywhere leaves it out", Root::CurrentUser, "Helpdesk.lnk", {} },
    { "the Vietnamese uninstall is left out", Root::CurrentUser, "G\u1ee1 c\u00e0i \u0111\u1eb7t Foo.lnk", {} },
    { "README in capitals is left out", Root::AllUsers, "Games/README.lnk", {} },
    { "other files are left out", Root::AllUsers, "Notes.txt", {} },
    { "a name that is only an extension is left out", Root::AllUsers, ".lnk", {} },
    { "internet shortcuts count, in any letter case", Root::CurrentUser, "Site.URL", "Site" },
    { "four folders below the root is found", Root::AllUsers, "a/b/c/d/Four Deep.lnk", "Four Deep" },
    { "five folders below the root is not", Root::AllUsers, "a/b/c/d/e/Five Deep.lnk", {} },
    { "names sort regardless of letter case", Root::CurrentUser, "apple.lnk", "apple" },
    { "names sort regardless of letter case", Root::AllUsers, "Office/Banana.lnk", "Banana" },
    { "names sort regardless of letter case", Root::CurrentUser, "cherry.lnk", "cherry" },
    { "a name beyond ASCII keeps its letters", Root::AllUsers, "\u00c9diteur.lnk", "\u00c9diteur" },
    { "a dot inside the name stays in the name", Root::CurrentUser, "Node.js.lnk", "Node.js" },
};

// Sorted by the lower-cased names' bytes: ASCII letters before U+00C9, whatever the case.
const std::vector<std::string> kSortedNames
    = { "apple", "Banana", "cherry", "Four Deep", "Node.js", "Paint", "Site", "\u00c9diteur" };

class InstalledApps : public ::testing::Test {
protected:
    InstalledApps()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_base = fs::path(::testing::TempDir()) / "start-menu" / test->name();
        fs::remove_all(m_base);
        for (const Root root : { Root::AllUsers, Root::CurrentUser })
            fs::create_directories(programs(root));
    }
    ~InstalledApps() override { fs::remove_all(m_base); }

    fs::path base(Root root) const { return m_base / (root == Root::AllUsers ? "ProgramData" : "Roaming"); }
    fs::path programs(Root root) const { return base(root) / "Microsoft/Windows/Start Menu/Programs"; }

    void put(Root root, const fs::path& file)
    {
        const fs::path path = programs(root) / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "[InternetShortcut]\n";
    }

    // The path the catalogue answers: the variable's value, then Windows separators.
    std::string answered_path(Root root, std::string file) const
    {
        std::ranges::replace(file, '/', '\\');
        return base(root).string() + "\\Microsoft\\Windows\\Start Menu\\Programs\\" + file;
    }

    json environment(bool all_users = true, bool current_user = true) const
    {
        json environment = json::object();
        if (all_users)
            environment["ProgramData"] = base(Root::AllUsers).string();
        if (current_user)
            environment["APPDATA"] = base(Root::CurrentUser).string();
        return environment;
    }

    std::vector<InstalledApp> list(const json& environment)
    {
        auto desktop = testing::make_sim_desktop({ { "environment", environment } });
        return list_installed_apps(desktop.programs());
    }

private:
    fs::path m_base;
};

TEST_F(InstalledApps, FollowTheCatalogueRules)
{
    for (const ShortcutRow& row : kTree)
        put(row.root, row.file);
    const auto apps = list(environment());

    for (const ShortcutRow& row : kTree) {
        const std::string path = answered_path(row.root, row.file);
        const auto found = std::ranges::find(apps, path, &InstalledApp::path);
        if (row.listed_as) {
            ASSERT_NE(found, apps.end()) << row.rule << ": " << path;
            EXPECT_EQ(found->name, *row.listed_as) << row.rule;
        } else {
            EXPECT_EQ(found, apps.end()) << row.rule << ": " << path;
        }
    }
    std::vector<std::string> names;
    for (const InstalledApp& app : apps)
        names.push_back(app.name);
    EXPECT_EQ(names, kSortedNames);
}

TEST_F(InstalledApps, PassOverLinkedFoldersAndNamesThatAreNotUnicode)
{
    const fs::path elsewhere = base(Root::AllUsers).parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "Behind A Link.lnk") << "";
    fs::create_directory_symlink(elsewhere, programs(Root::AllUsers) / "Linked Folder");
    // A name the file system holds that is not Unicode (as an unpaired surrogate is on Windows).
    put(Root::CurrentUser, std::string("Broken \xff\xfe.lnk"));
    put(Root::CurrentUser, "Kept.lnk");

    const std::vector<InstalledApp> expected = { { "Kept", answered_path(Root::CurrentUser, "Kept.lnk") } };
    EXPECT_EQ(list(environment()), expected);
}

TEST_F(InstalledApps, SkipRootsWhoseVariableIsNotSetOrWhoseFolderIsMissing)
{
    put(Root::AllUsers, "Shared.lnk");
    put(Root::CurrentUser, "Mine.lnk");

    const std::vector<InstalledApp> only_mine = { { "Mine", answered_path(Root::CurrentUser, "Mine.lnk") } };
    EXPECT_EQ(list(environment(false, true)), only_mine);
    EXPECT_EQ(list(json::object()), std::vector<InstalledApp> {});

    fs::remove_all(base(Root::AllUsers));
    EXPECT_EQ(list(environment()), only_mine) << "a root that cannot be read is passed over";
}

TEST(InstalledAppsOfScenario, ListTheScenarioFilesBelowTheRoots)
{
    auto desktop = testing::make_sim_desktop(json::parse(R"({
        "environment": {"ProgramData": "C:\\ProgramData", "APPDATA": "C:\\Users\\Ada\\AppData\\Roaming"},
        "files": [
            {"path": "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Accessories\\Paint.lnk"},
            {"path": "C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Notes.lnk"},
            {"path": "C:\\Users\\Ada\\Desktop\\Elsewhere.lnk"}
        ]})"));
    const std::vector<InstalledApp> expected = {
        { "Notes", "C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Notes.lnk" },
        { "Paint", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Accessories\\Paint.lnk" },
    };
    EXPECT_EQ(list_installed_apps(desktop.programs()), expected);
}

TEST(InstalledAppsJson, CarryNameThenPath)
{
    EXPECT_EQ(
        to_json(InstalledApp { "Paint", "C:\\P\\Paint.lnk" }).dump(), R"({"name":"Paint","path":"C:\\P\\Paint.lnk"})");
}

} // namespace
} // namespace nimbradock::apps
