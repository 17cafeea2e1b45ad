#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/cli.h"

namespace nimbradock {
namespace {

struct InvokeRun {
    int code;
    std::string out;
    std::string err;
};

InvokeRun invoke(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    int code = run_invoke(args, out, err);
    return { code, out.str(), err.str() };
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One file per test and process: ctest runs the cases side by side, and a rewrite must not meet a read.
        scenario = ::testing::TempDir() + "cli_scenario."
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." + std::to_string(getpid())
            + ".json";
        std::ofstream(scenario) << R"({
            "processes": [{"pid": 10, "path": "C:\\Apps\\notes.exe"}],
            "foreground": 7,
            "windows": [{"hwnd": 7, "title": "Notes", "pid": 10}, {"hwnd": 8, "title": "", "pid": 10}]
        })";
    }
    void TearDown() override { std::remove(scenario.c_str()); }
    std::string scenario;
};

TEST_F(CliTest, PrintsTheResultAsJson)
{
    InvokeRun run = invoke({ "--desktop", "sim:" + scenario, "get_windows", R"({"includeThumbnails":false})" });
    ASSERT_EQ(run.code, kExitOk) << run.err;
    auto records = nlohmann::json::parse(run.out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["title"], "Notes");
    EXPECT_EQ(records[0]["is_active"], true);
}

TEST_F(CliTest, ExitCodes)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err_part;
    };
    const Case cases[] = {
        { { "--desktop", "sim:" + scenario, "get_windows", R"({"includeThumbnails":"yes"})" }, kExitCommandFailed,
            "`includeThumbnails`" },
        { { "--desktop", "sim:" + scenario, "no_such_command" }, kExitCommandFailed, "not found" },
        // A body that fails: the command line has no tray.
        { { "--desktop", "sim:" + scenario, "set_tray_mode", R"({"enabled":true})" }, kExitCommandFailed,
            "tray not available" },
        { {}, kExitUsage, "usage" },
        { { "--desktop", "sim:" + scenario, "get_windows", "[1]" }, kExitUsage, "JSON object" },
        { { "--desktop", "sim:" + scenario, "get_windows", "{" }, kExitUsage, "JSON object" },
        { { "--desktop", "sim:/no/such/file.json", "get_windows" }, kExitUsage, "cannot open" },
        { { "--desktop", "x11", "get_windows" }, kExitUsage, "unknown desktop" },
        { { "--dock-window", "abc", "get_windows" }, kExitUsage, "--dock-window" },
        { { "--bogus", "get_windows" }, kExitUsage, "unknown option" },
        { { "--watch", "get_windows" }, kExitUsage, "--watch takes no command" },
        { { "--for", "3", "get_windows" }, kExitUsage, "--for goes with --watch" },
        { { "--watch", "--for", "soon" }, kExitUsage, "--for needs a number" },
        { { "--watch", "--for", "-1" }, kExitUsage, "--for needs a number" },
    };
    for (const Case& c : cases) {
        InvokeRun run = invoke(c.args);
        EXPECT_EQ(run.code, c.code) << c.err_part << ": " << run.err;
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(CliTest, CommandsJoinedByThenShareOneDockState)
{
    // The notice rectangle only reshapes a region that an earlier placement made.
    const std::string dock = ::testing::TempDir() + "cli_dock.json";
    std::ofstream(dock)
        << R"({"windows": [{"hwnd": 100, "title": "NimbraDock", "pid": 1, "rect": [0, 0, 1280, 165]}]})";
    InvokeRun run = invoke({ "--desktop", "sim:" + dock, "--dock-window", "100", "set_dock_position",
        R"({"position":"top"})", "--then", "set_dock_toast_rect", R"({"rect":[10,300,50,400]})", "--then",
        "set_dock_sizes", R"({"height":1,"width":1})" });
    ASSERT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.out, "true\nnull\nnull\n");

    run = invoke(
        { "--desktop", "sim:" + dock, "--dock-window", "100", "set_dock_position", R"({"position":"left"})", "--then",
            "set_dock_position", R"({"position":"middle"})", "--then", "set_dock_sizes", R"({"height":1,"width":1})" });
    EXPECT_EQ(run.code, kExitCommandFailed);
    EXPECT_EQ(run.out, "true\n") << "what ran before the failure is reported";
    EXPECT_NE(run.err.find("`position`"), std::string::npos) << run.err;

    for (const std::vector<std::string>& words :
        { std::vector<std::string> { "--then", "get_windows" }, std::vector<std::string> { "get_windows", "--then" },
            std::vector<std::string> { "get_windows", "{}", "{}", "--then", "x" } }) {
        run = invoke(words);
        EXPECT_EQ(run.code, kExitUsage) << words.front();
        EXPECT_NE(run.err.find("expected COMMAND [ARGS_JSON]"), std::string::npos) << run.err;
    }
}

TEST(CliWatch, PrintsEachEventAsOneJsonLine)
{
    const std::string scenario = ::testing::TempDir() + "cli_watch.json";
    std::ofstream(scenario) << R"({
        "processes": [{"pid": 10, "path": "C:\\Apps\\notes.exe"}],
        "windows": [{"hwnd": 7, "title": "Notes", "pid": 10}],
        "timeline": [{"at_ms": 1000, "open": {"hwnd": 8, "title": "Draft", "pid": 10}}, {"at_ms": 5000, "close": 7}]
    })";
    // Six seconds of the simulated desktop's time, which pass at once.
    InvokeRun run = invoke({ "--watch", "--desktop", "sim:" + scenario, "--for", "6" });
    ASSERT_EQ(run.code, kExitOk) << run.err;
    std::istringstream lines(run.out);
    std::vector<nlohmann::ordered_json> events;
    for (std::string line; std::getline(lines, line);)
        events.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(events.size(), 3u) << run.out;
    EXPECT_EQ(events[0].begin().key(), "event");
    EXPECT_EQ(events[0]["event"], "os-windows-changed");
    EXPECT_EQ(events[0]["payload"]["added_items"][0]["title"], "Draft");
    EXPECT_EQ(events[1]["event"], "os-windows-refreshed");
    EXPECT_EQ(events[2]["event"], "os-windows-changed");
    EXPECT_EQ(events[2]["payload"]["live_hwnds"], nlohmann::json::array({ 8 }));
}

} // namespace
} // namespace nimbradock

namespace nimbradock {
namespace {

TEST(Cli, SignInCommandsNeedNoDesktop)
{
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_invoke({ "cancel_browser_google_auth" }, out, err), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "null\n");
}

} // namespace
} // namespace nimbradock
