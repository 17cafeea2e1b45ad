#include <optional>

#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "window_model/discovery.h"

namespace nimbradock::wm {
namespace {

using nlohmann::json;
using testing::make_sim_desktop;

// Processes every case can use: a plain program, one that cannot be opened, one whose image
// path is unreadable, an elevated one, and the frame host with its hosted app.
json base_processes()
{
    return json::parse(R"([
        {"pid": 10, "path": "C:\\Windows\\System32\\Notepad.EXE"},
        {"pid": 11, "open": false},
        {"pid": 12, "path": null, "module": "legacy.exe"},
        {"pid": 13, "path": "C:\\Tools\\admin.exe", "elevated": true},
        {"pid": 14, "path": "C:\\Windows\\System32\\ApplicationFrameHost.exe"},
        {"pid": 15, "path": "C:\\Program Files\\WindowsApps\\Calc\\CalculatorApp.exe"},
        {"pid": 16, "path": "C:\\Users\\me\\Downloads\\NIMBRADOCK.exe"},
        {"pid": 17, "path": "C:\\Windows\\SystemApps\\SearchHost.exe"},
        {"pid": 18, "path": "C:\\Tools\\token.exe", "elevated": "unreadable"},
        {"pid": 4200, "path": "C:\\Program Files\\NimbraDock\\nimbradock.exe"}
    ])");
}

json scenario_with(const json& window, bool dock_elevated = false)
{
    return { { "dock",
                 { { "pid", 4200 }, { "elevated", dock_elevated },
                     { "executable", "C:\\Program Files\\NimbraDock\\nimbradock.exe" } } },
        { "processes", base_processes() }, { "foreground", 1 }, { "windows", json::array({ window }) } };
}

json window(json overrides)
{
    json base = { { "hwnd", 1 }, { "title", "Notes" }, { "class", "Notepad" }, { "pid", 10 },
        { "rect", { 0, 0, 800, 600 } } };
    if (overrides.is_object())
        base.update(overrides);
    return base;
}

struct Case {
    const char* rule;
    json window;
    std::optional<json> expected; // the record's fields to compare; nothing: not listed
    bool dock_elevated = false;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.rule;
}

class AppWindowRule : public ::testing::TestWithParam<Case> { };

TEST_P(AppWindowRule, ListsOrSkips)
{
    const Case& c = GetParam();
    auto desktop = make_sim_desktop(scenario_with(c.window, c.dock_elevated));
    Discovery discovery(desktop, desktop);
    NoWindowPictures pictures;
    auto records = discovery.get_windows(WithThumbnail::No, pictures);
    if (!c.expected) {
        EXPECT_TRUE(records.empty()) << c.rule;
        EXPECT_TRUE(discovery.list_app_windows().empty()) << c.rule;
        return;
    }
    ASSERT_EQ(records.size(), 1u) << c.rule;
    const auto record = to_json(records[0]);
    for (const auto& [key, value] : c.expected->items())
        EXPECT_EQ(record[key], value) << c.rule << ": " << key;
}

const Case kCases[] = {
    { "plain window", window({}),
        json { { "title", "Notes" }, { "process_name", "Notepad.EXE" }, { "is_active", true },
            { "exe_path", "C:\\Windows\\System32\\Notepad.EXE" }, { "is_elevated", false } } },
    { "title of white space only", window({ { "title", " \t\u3000 " } }), std::nullopt },
    { "blanks around the title are trimmed", window({ { "title", "  Word  " } }), json { { "title", "Word" } } },
    { "empty title", window({ { "title", "" } }), std::nullopt },
    { "Program Manager title, any class", window({ { "title", "Program Manager" }, { "class", "Notepad" } }),
        std::nullopt },
    { "Windows Input Experience title", window({ { "title", "Windows Input Experience" } }), std::nullopt },
    { "title check is case-sensitive", window({ { "title", "program manager" } }),
        json { { "title", "program manager" } } },
    { "invisible", window({ { "visible", false } }), std::nullopt },
    { "shell class", window({ { "class", "Shell_TrayWnd" } }), std::nullopt },
    { "unreadable class passes", window({ { "class", nullptr } }), json { { "title", "Notes" } } },
    { "tool window", window({ { "ex_style", { "WS_EX_TOOLWINDOW" } } }), std::nullopt },
    { "tool window with WS_EX_APPWINDOW", window({ { "ex_style", { "WS_EX_TOOLWINDOW", "WS_EX_APPWINDOW" } } }),
        json { { "title", "Notes" } } },
    { "no-activate window", window({ { "ex_style", { "WS_EX_NOACTIVATE" } } }), std::nullopt },
    { "layered and transparent", window({ { "ex_style", { "WS_EX_LAYERED", "WS_EX_TRANSPARENT" } } }), std::nullopt },
    { "layered only", window({ { "ex_style", { "WS_EX_LAYERED" } } }), json { { "title", "Notes" } } },
    { "owned window", window({ { "owner", 99 } }), std::nullopt },
    { "owned window with WS_EX_APPWINDOW", window({ { "owner", 99 }, { "ex_style", { "WS_EX_APPWINDOW" } } }),
        json { { "title", "Notes" } } },
    { "cloaked (another virtual desktop)", window({ { "cloaked", 2 } }), std::nullopt },
    { "cloaking query fails", window({ { "cloaked", "fails" } }), json { { "title", "Notes" } } },
    { "minimised window parked off screen is not size-tested",
        window({ { "minimized", true }, { "rect", { -32000, -32000, -31840, -31972 } } }),
        json { { "is_minimized", true } } },
    { "restored window parked off screen", window({ { "rect", { -32000, -32000, -31000, -31000 } } }), std::nullopt },
    { "99 x 400", window({ { "rect", { 0, 0, 99, 400 } } }), std::nullopt },
    { "400 x 99", window({ { "rect", { 0, 0, 400, 99 } } }), std::nullopt },
    { "100 x 100", window({ { "rect", { 0, 0, 100, 100 } } }), json { { "title", "Notes" } } },
    { "rectangle unreadable reads as empty", window({ { "rect", nullptr } }), std::nullopt },
    { "maximised", window({ { "maximized", true } }), json { { "is_maximized", true } } },
    { "process cannot be opened", window({ { "pid", 11 } }),
        json { { "process_name", "Application" }, { "exe_path", nullptr }, { "is_elevated", true } } },
    { "process cannot be opened, dock elevated", window({ { "pid", 11 } }),
        json { { "process_name", "Application" }, { "is_elevated", false } }, true },
    { "image path unreadable falls back to the module name", window({ { "pid", 12 } }),
        json { { "process_name", "legacy.exe" }, { "exe_path", nullptr } } },
    { "process id 0", window({ { "pid", 0 } }),
        json { { "process_name", "System" }, { "exe_path", nullptr }, { "is_elevated", false } } },
    { "elevated process", window({ { "pid", 13 } }), json { { "is_elevated", true } } },
    { "elevated process, dock elevated too", window({ { "pid", 13 } }), json { { "is_elevated", false } }, true },
    { "unreadable token counts as elevated", window({ { "pid", 18 } }), json { { "is_elevated", true } } },
    { "the dock's own process", window({ { "pid", 4200 } }), std::nullopt },
    { "the dock's file name in another letter case", window({ { "pid", 16 } }), std::nullopt },
    { "system program", window({ { "pid", 17 } }), std::nullopt },
    { "child window", window({ { "style", { "WS_CHILD" } } }), std::nullopt },
    { "frame window shows the hosted program under the frame's path",
        window({ { "pid", 14 }, { "class", "ApplicationFrameWindow" },
            { "children",
                json::array({ { { "hwnd", 5 }, { "title", "Calc" }, { "class", "Windows.UI.Core.CoreWindow" },
                    { "pid", 15 } } }) } }),
        json { { "hwnd", 1 }, { "process_name", "CalculatorApp.exe" },
            { "exe_path", "C:\\Windows\\System32\\ApplicationFrameHost.exe" } } },
    { "frame window whose hosted process cannot be opened keeps its own name",
        window({ { "pid", 14 }, { "class", "ApplicationFrameWindow" },
            { "children",
                json::array({ { { "hwnd", 5 }, { "class", "Windows.UI.Core.CoreWindow" }, { "pid", 11 } } }) } }),
        json { { "process_name", "ApplicationFrameHost.exe" } } },
};

INSTANTIATE_TEST_SUITE_P(Discovery, AppWindowRule, ::testing::ValuesIn(kCases));

// What the window manager enforces is the integrity level: where both the dock's and the
// process's can be read they decide; where either cannot, the elevation flags do.
TEST(Discovery, ElevationBarrierFollowsIntegrityLevelsWhereTheyCanBeRead)
{
    struct Row {
        const char* what;
        json dock; // keys of "dock"
        json process; // keys of the window's process
        bool behind;
    };
    const Row cases[] = {
        { "medium dock, high process without the elevation flag", { { "integrity", "medium" } },
            { { "integrity", "high" } }, true },
        { "medium dock, flagged elevated yet at medium level", { { "integrity", "medium" } },
            { { "elevated", true }, { "integrity", "medium" } }, false },
        { "elevated dock, process at system level", { { "elevated", true }, { "integrity", "high" } },
            { { "integrity", "system" } }, true },
        { "elevated dock, elevated process at its level", { { "elevated", true }, { "integrity", "high" } },
            { { "elevated", true }, { "integrity", "high" } }, false },
        { "low dock, medium process", { { "integrity", "low" } }, { { "integrity", 8192 } }, true },
        { "the dock's level unreadable: the flag decides", { { "integrity", "unreadable" } },
            { { "elevated", true }, { "integrity", "medium" } }, true },
        { "the process's level unreadable: the flag decides", { { "integrity", "medium" } }, { { "elevated", true } },
            true },
        { "the process's level unreadable, dock elevated", { { "elevated", true }, { "integrity", "high" } },
            { { "elevated", true } }, false },
        { "process cannot be opened", { { "integrity", "medium" } }, { { "open", false } }, true },
        { "process cannot be opened, dock elevated", { { "elevated", true }, { "integrity", "high" } },
            { { "open", false } }, false },
    };
    for (const Row& c : cases) {
        json dock = { { "pid", 4200 } };
        dock.update(c.dock);
        json process = { { "pid", 30 }, { "path", "C:\\Tools\\tool.exe" } };
        process.update(c.process);
        auto desktop = make_sim_desktop({ { "dock", dock }, { "processes", json::array({ process }) },
            { "windows", json::array({ window({ { "pid", 30 } }) }) } });
        Discovery discovery(desktop, desktop);
        EXPECT_EQ(discovery.behind_elevation_barrier(30), c.behind) << c.what;
        NoWindowPictures pictures;
        auto records = discovery.get_windows(WithThumbnail::No, pictures);
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(to_json(records[0])["is_elevated"], c.behind) << c.what;
    }
}

TEST(Discovery, FrameWindowWithoutPathTakesTheHostedPath)
{
    auto desktop = make_sim_desktop(json::parse(R"({
        "processes": [{"pid": 14, "path": null, "module": "ApplicationFrameHost.exe"},
                      {"pid": 15, "path": "C:\\Apps\\Calc.exe"}],
        "windows": [{"hwnd": 1, "title": "Calc", "class": "ApplicationFrameWindow", "pid": 14,
                     "children": [{"hwnd": 5, "class": "Windows.UI.Core.CoreWindow", "pid": 15}]}]
    })"));
    Discovery discovery(desktop, desktop);
    auto description = discovery.describe_window(1);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->core_window, 5);
    EXPECT_EQ(description->process_name, "Calc.exe");
    EXPECT_EQ(description->exe_path, "C:\\Apps\\Calc.exe");
}

TEST(Discovery, ListsInZOrderEachHandleOnce)
{
    auto desktop = make_sim_desktop(json::parse(R"({
        "processes": [{"pid": 10, "path": "C:\\a.exe"}],
        "foreground": 3,
        "enum_duplicates": [3],
        "windows": [{"hwnd": 3, "title": "front", "pid": 10}, {"hwnd": 9, "title": "tool", "pid": 10, "ex_style": ["WS_EX_TOOLWINDOW"]},
                    {"hwnd": 1, "title": "middle", "pid": 10}, {"hwnd": 2, "title": "back", "pid": 10}]
    })"));
    Discovery discovery(desktop, desktop);
    EXPECT_EQ(discovery.list_app_windows(), (std::vector<WindowHandle> { 3, 1, 2 }));
    NoWindowPictures pictures;
    auto records = discovery.get_windows(WithThumbnail::No, pictures);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].is_active);
    EXPECT_FALSE(records[1].is_active);
}

TEST(Discovery, RecordKeysComeInTheirFixedOrder)
{
    WindowInfo info;
    info.hwnd = -5;
    std::vector<std::string> keys;
    const auto record = to_json(info);
    for (const auto& [key, value] : record.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> { "hwnd", "title", "process_name", "is_minimized", "is_maximized", "is_active",
            "is_elevated", "icon_base64", "thumbnail_base64", "exe_path" }));
    EXPECT_EQ(to_json(info)["hwnd"], -5);
}

// Hands out pictures and counts the requests, so tests see which ones discovery asks for.
class CountingPictures final : public WindowPictures {
public:
    std::optional<std::string> window_icon(WindowHandle window, const std::optional<std::string>&) override
    {
        icon_requests.push_back(window);
        if (window == no_icon_for)
            return std::nullopt;
        return "data:image/png;base64,AAAA";
    }
    std::optional<std::string> window_thumbnail(WindowHandle window) override
    {
        thumbnail_requests.push_back(window);
        return "data:image/jpeg;base64,BBBB";
    }
    WindowHandle no_icon_for = 0;
    std::vector<WindowHandle> icon_requests;
    std::vector<WindowHandle> thumbnail_requests;
};

TEST(Discovery, PicturesFollowTheThumbnailAndElevationRules)
{
    auto desktop = make_sim_desktop(json::parse(R"({
        "processes": [{"pid": 10, "path": "C:\\a.exe"}, {"pid": 13, "path": "C:\\admin.exe", "elevated": true}],
        "windows": [{"hwnd": 1, "title": "plain", "pid": 10},
                    {"hwnd": 2, "title": "elevated, minimised", "pid": 13, "minimized": true},
                    {"hwnd": 3, "title": "elevated", "pid": 13}]
    })"));
    Discovery discovery(desktop, desktop);

    CountingPictures without;
    for (const auto& record : discovery.get_windows(WithThumbnail::No, without)) {
        EXPECT_EQ(record.icon_base64, "data:image/png;base64,AAAA");
        EXPECT_EQ(record.thumbnail_base64, std::nullopt);
    }
    EXPECT_TRUE(without.thumbnail_requests.empty());

    CountingPictures with;
    auto records = discovery.get_windows(WithThumbnail::Yes, with);
    EXPECT_EQ(with.thumbnail_requests, (std::vector<WindowHandle> { 1, 3 }));
    EXPECT_EQ(records[1].thumbnail_base64, std::nullopt);
}

TEST(Discovery, FrameWindowIconFallsBackToTheCoreWindow)
{
    auto desktop = make_sim_desktop(json::parse(R"({
        "processes": [{"pid": 14, "path": "C:\\Host.exe"}, {"pid": 15, "path": "C:\\App.exe"}],
        "windows": [{"hwnd": 1, "title": "App", "class": "ApplicationFrameWindow", "pid": 14,
                     "children": [{"hwnd": 5, "class": "Windows.UI.Core.CoreWindow", "pid": 15}]}]
    })"));
    Discovery discovery(desktop, desktop);
    CountingPictures pictures;
    pictures.no_icon_for = 1;
    auto records = discovery.get_windows(WithThumbnail::No, pictures);
    EXPECT_EQ(pictures.icon_requests, (std::vector<WindowHandle> { 1, 5 }));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].icon_base64);
}

} // namespace
} // namespace nimbradock::wm
