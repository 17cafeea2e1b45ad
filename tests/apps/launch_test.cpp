// Launching on the simulated desktop, in virtual time: how the program is started, which window
// counts as the one it opened, and what is placed.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/app_commands.h"
#include "apps/launch.h"
#include "apps_fixture.h"
#include "text/unicode.h"

namespace nimbradock::apps {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using os::sim::SimStart;
using os::sim::SimStartKind;
using testing::AppsFixture;
using testing::Placement;

constexpr os::WindowHandle kDock = 100;

// A program's window as the app-window test accepts it.
json app_window(os::WindowHandle hwnd, const char* title, json more = json::object())
{
    json window = { { "hwnd", hwnd }, { "title", title }, { "pid", 10 }, { "style", { "WS_OVERLAPPEDWINDOW" } },
        { "rect", { 200, 200, 1000, 800 } } };
    window.update(more);
    return window;
}

// Files that exist, with names the command interpreter would act on, and a folder.
json scenario(json more = json::object())
{
    json base = json::parse(R"({
        "processes": [{"pid": 10, "path": "C:\\Apps\\app.exe"}],
        "files": [
            {"path": "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tools & Extras.lnk"},
            {"path": "C:\\Apps\\100%.lnk"},
            {"path": "C:\\Apps\\a&b.lnk"},
            {"path": "C:\\Apps\\(x86)^!|.lnk"},
            {"path": "\\\\files\\share\\Setup & Tools.lnk"}
        ]})");
    for (const auto& [key, value] : more.items()) {
        if (base.contains(key) && base[key].is_array())
            base[key].insert(base[key].end(), value.begin(), value.end());
        else
            base[key] = value;
    }
    return base;
}

std::chrono::milliseconds elapsed(AppsFixture& f)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(f.desktop.clock().now().time_since_epoch());
}

os::WindowHandle launch(AppsFixture& f, const std::string& command)
{
    f.dock.state.update([](DockPlacement& p) { p.window = kDock; });
    return launch_program(f.apps, LaunchRequest { command, 120, DockPosition::Bottom });
}

SimStart interpreter(const std::string& arguments)
{
    return SimStart { SimStartKind::Interpreter, text::utf8_to_utf16(arguments) };
}

SimStart opened(const std::string& path)
{
    return SimStart { SimStartKind::OpenFile, text::utf8_to_utf16(path) };
}

struct RouteCase {
    const char* rule;
    std::string command;
    SimStart start;
};

void PrintTo(const RouteCase& c, std::ostream* out)
{
    *out << c.rule;
}

class LaunchStart : public ::testing::TestWithParam<RouteCase> { };

TEST_P(LaunchStart, TakesTheRouteTheCommandCallsFor)
{
    const RouteCase& c = GetParam();
    AppsFixture f(scenario());

    EXPECT_EQ(launch(f, c.command), os::kNoWindow) << "no window opens";
    const auto starts = f.desktop.snapshot().programs.starts;
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].kind, c.start.kind);
    EXPECT_EQ(text::utf16_to_utf8_lossy(starts[0].text), text::utf16_to_utf8_lossy(c.start.text));
}

INSTANTIATE_TEST_SUITE_P(Commands, LaunchStart,
    ::testing::Values(RouteCase { "Explorer by name opens the computer folder", "Explorer",
                          SimStart { SimStartKind::Explorer, u"shell:MyComputerFolder" } },
        RouteCase { "so does its file name in capitals", "EXPLORER.EXE",
            SimStart { SimStartKind::Explorer, u"shell:MyComputerFolder" } },
        RouteCase { "explorer with a drive is one quoted program name",
            "explorer C:", interpreter(R"(/c start "" "explorer C:")") },
        RouteCase { "a path with a space is quoted after the empty title", R"(C:\Program Files\App\app.exe)",
            interpreter(R"(/c start "" "C:\Program Files\App\app.exe")") },
        RouteCase { "a bare name is written as it is", "notepad", interpreter(R"(/c start "" notepad)") },
        RouteCase { "a text that begins with a quote is written as it is", R"("C:\Program Files\App\app.exe" --new)",
            interpreter(R"(/c start "" "C:\Program Files\App\app.exe" --new)") },
        RouteCase { "white space around the command goes", " \u3000notepad\t", interpreter(R"(/c start "" notepad)") },
        RouteCase { "an existing shortcut with & in its name is opened by the shell",
            R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tools & Extras.lnk)",
            opened(R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tools & Extras.lnk)") },
        RouteCase { "an existing file with % in its name is opened by the shell", R"(C:\Apps\100%.lnk)",
            opened(R"(C:\Apps\100%.lnk)") },
        RouteCase { "an existing file with & and no space is opened by the shell", R"(C:\Apps\a&b.lnk)",
            opened(R"(C:\Apps\a&b.lnk)") },
        RouteCase { "parentheses, ^, ! and | too", R"(C:\Apps\(x86)^!|.lnk)", opened(R"(C:\Apps\(x86)^!|.lnk)") },
        RouteCase { "an existing folder is opened by the shell", R"(C:\Apps)", opened(R"(C:\Apps)") },
        RouteCase { "a drive root is a fully qualified folder", R"(C:\)", opened(R"(C:\)") },
        RouteCase { "a drive without its separator is relative to that drive's folder",
            "C:", interpreter(R"(/c start "" C:)") },
        RouteCase { "an existing file on a UNC path is opened by the shell", R"(\\files\share\Setup & Tools.lnk)",
            opened(R"(\\files\share\Setup & Tools.lnk)") },
        RouteCase { "a UNC path that does not exist is free text for the interpreter", R"(\\files\share\gone.lnk)",
            interpreter(R"(/c start "" \\files\share\gone.lnk)") },
        RouteCase {
            "a path that exists in another letter case is opened", R"(c:\apps\A&B.LNK)", opened(R"(c:\apps\A&B.LNK)") },
        RouteCase { "a path followed by more text is free text for the interpreter", R"(C:\Apps\a&b.lnk & calc)",
            interpreter(R"(/c start "" "C:\Apps\a&b.lnk & calc")") },
        RouteCase { "a path that does not exist is free text for the interpreter", R"(C:\Apps\gone&calc.lnk)",
            interpreter(R"(/c start "" C:\Apps\gone&calc.lnk)") },
        RouteCase { "a relative path never counts as existing", R"(Apps\a&b.lnk)",
            interpreter(R"(/c start "" Apps\a&b.lnk)") }));

TEST(Launch, StartsNothingForAnEmptyCommand)
{
    const std::vector<std::string> blank_or_impossible
        = { "", "   ", "\t\u00a0\u2003", std::string("notepad\0calc", 12) };
    for (const std::string& command : blank_or_impossible) {
        AppsFixture f(scenario());
        EXPECT_EQ(launch(f, command), os::kNoWindow);
        EXPECT_TRUE(f.desktop.snapshot().programs.starts.empty()) << "for " << json(command).dump();
        EXPECT_EQ(elapsed(f), 0ms) << "no window is looked for";
    }
}

TEST(Launch, AnswersNothingWhenTheProcessCannotBeCreated)
{
    AppsFixture f(scenario({ { "process_start_fails", true } }));
    EXPECT_EQ(launch(f, "notepad"), os::kNoWindow);
    EXPECT_EQ(elapsed(f), 0ms);
    EXPECT_TRUE(f.placed.empty());
}

struct WindowCase {
    const char* rule;
    json launch; // what the program "notepad" does
    os::WindowHandle answer;
};

void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.rule;
}

class LaunchWindow : public ::testing::TestWithParam<WindowCase> { };

// The desktop before the launch: a program's open window (6), its minimised window (5), a
// minimised window (7) of another program, and the foreground on window 6.
json desktop_with_program(const json& launch)
{
    return scenario({ { "foreground", 6 },
        { "windows",
            { app_window(6, "Open"), app_window(5, "Single instance", { { "minimized", true } }),
                app_window(7, "Asleep", { { "minimized", true } }) } },
        { "commands", { { { "name", "notepad" }, { "launch", launch } } } } });
}

TEST_P(LaunchWindow, IsTheNewApplicationWindowFoundInTime)
{
    const WindowCase& c = GetParam();
    AppsFixture f(desktop_with_program(c.launch));

    EXPECT_EQ(launch(f, "notepad"), c.answer);
    if (c.answer == os::kNoWindow) {
        EXPECT_TRUE(f.placed.empty()) << "nothing is placed";
        EXPECT_GE(elapsed(f), 3500ms) << "the search runs its full time";
        EXPECT_LT(elapsed(f), 3600ms);
        return;
    }
    const std::vector<Placement> one_full_slot = { { kDock, c.answer, 120, DockPosition::Bottom } };
    EXPECT_EQ(f.placed, one_full_slot);
}

INSTANTIATE_TEST_SUITE_P(Programs, LaunchWindow,
    ::testing::Values(WindowCase { "a window that opens soon is found",
                          { { "after_ms", 600 }, { "opens", app_window(50, "Notes") } }, 50 },
        WindowCase { "a window that opens just before the time is up is found",
            { { "after_ms", 3480 }, { "opens", app_window(50, "Notes") } }, 50 },
        WindowCase { "a window after 5 s is too late", { { "after_ms", 5000 }, { "opens", app_window(50, "Notes") } },
            os::kNoWindow },
        WindowCase { "a window that is no application window does not count",
            { { "after_ms", 100 }, { "opens", app_window(50, "Palette", { { "ex_style", { "WS_EX_TOOLWINDOW" } } }) } },
            os::kNoWindow },
        WindowCase { "a single-instance program restoring its minimised window counts as new",
            { { "after_ms", 300 }, { "restores", 5 } }, 5 },
        WindowCase { "a program that only activates its open window answers 0",
            { { "after_ms", 300 }, { "activates", 6 } }, os::kNoWindow },
        WindowCase { "a minimised window brought to the foreground is taken when the time is up",
            { { "after_ms", 300 }, { "activates", 7 } }, 7 }));

TEST(Launch, StopsLookingAtTheWayOut)
{
    AppsFixture f(desktop_with_program({ { "after_ms", 2000 }, { "opens", app_window(50, "Notes") } }));
    f.apps.stop.request_stop();
    EXPECT_EQ(launch(f, "notepad"), os::kNoWindow);
    EXPECT_LT(elapsed(f), 100ms);
    EXPECT_TRUE(f.placed.empty());
}

TEST(LaunchCommand, ClearsTheExpandedFlagFirstAndDecodesItsArguments)
{
    AppsFixture f(desktop_with_program({ { "after_ms", 200 }, { "opens", app_window(50, "Notes") } }));
    Dispatcher dispatcher(f.executor);
    bind_app_commands(dispatcher, f.apps);
    f.dock.state.update([](DockPlacement& p) {
        p.window = kDock;
        p.expanded = true;
    });

    EXPECT_EQ(dispatcher.call("launch_program_at", Json::parse(R"({"cmd": "  "})")), Json(0));
    EXPECT_FALSE(f.dock.state.placement().expanded) << "even when nothing starts";

    EXPECT_EQ(dispatcher.call("launch_program_at", Json::parse(R"({"cmd": "notepad", "position": "left"})")), Json(50));
    const std::vector<Placement> placed = { { kDock, 50, std::nullopt, DockPosition::Left } };
    EXPECT_EQ(f.placed, placed);

    const auto missing = dispatcher.call("launch_program_at", Json::object());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cmd"), std::string::npos) << missing.error();
}

} // namespace
} // namespace nimbradock::apps
