#include <gtest/gtest.h>

#include "app/version.h"
#include "shell/page_command.h"
#include "shell/shell_commands.h"

namespace nimbradock::shell {
namespace {

// Records what the commands asked of the toolkit.
class RecordingFacilities final : public ShellFacilities {
public:
    void show_dock() override { calls.push_back("show"); }
    void hide_dock() override { calls.push_back("hide"); }
    void focus_dock() override { calls.push_back("focus"); }
    void minimize_dock() override { calls.push_back("minimize"); }
    bool is_dock_minimized() override { return true; }
    void set_dock_position(int x, int y) override
    {
        calls.push_back("position " + std::to_string(x) + "," + std::to_string(y));
    }
    void set_dock_size(int width, int height) override
    {
        calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void set_dock_always_on_top(bool on) override { calls.push_back(on ? "on top" : "not on top"); }
    void set_dock_ignore_cursor_events(bool ignore) override
    {
        calls.push_back(ignore ? "click-through" : "clickable");
    }
    std::vector<MonitorInfo> monitors() override
    {
        return { { .name = "DP-1", .x = 0, .y = 0, .width = 3840, .height = 2160, .scale_factor = 2.0 },
            { .name = std::nullopt, .x = 3840, .y = 0, .width = 1920, .height = 1080, .scale_factor = 1.0 } };
    }
    std::string desktop_kind() override { return "sim"; }
    std::expected<void, std::string> open_in_browser(const std::string& url) override
    {
        calls.push_back("open " + url);
        return {};
    }
    void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
    std::expected<void, std::string> relaunch() override { return std::unexpected(std::string("no restart here")); }

    std::vector<std::string> calls;
};

CommandResult run(RecordingFacilities& shell, std::string_view name, Json args = Json::object())
{
    return run_shell_command(name, args, shell);
}

TEST(ShellCommands, WindowOperationsReachTheDockWindow)
{
    RecordingFacilities shell;
    EXPECT_EQ(run(shell, "shell:window_set_position", { { "x", -1920 }, { "y", 40 } }), CommandResult(Json(nullptr)));
    EXPECT_EQ(
        run(shell, "shell:window_set_size", { { "width", 1280 }, { "height", 165 } }), CommandResult(Json(nullptr)));
    run(shell, "shell:window_set_always_on_top", { { "alwaysOnTop", true } });
    run(shell, "shell:window_set_ignore_cursor_events", { { "ignore", true } });
    run(shell, "shell:window_minimize");
    EXPECT_EQ(run(shell, "shell:window_is_minimized"), CommandResult(Json(true)));
    EXPECT_EQ(shell.calls,
        (std::vector<std::string> { "position -1920,40", "size 1280x165", "on top", "click-through", "minimize" }));
}

TEST(ShellCommands, BadArgumentsFailBeforeAnythingHappens)
{
    struct Case {
        const char* name;
        Json args;
        const char* key; // the argument the error must name
    };
    const Case cases[] = {
        { "shell:window_set_position", { { "x", 1 } }, "y" },
        { "shell:window_set_position", { { "x", 1.5 }, { "y", 2 } }, "x" },
        { "shell:window_set_size", { { "width", 0 }, { "height", 165 } }, "width" },
        { "shell:window_set_size", { { "width", 1280 }, { "height", -1 } }, "height" },
        { "shell:window_set_always_on_top", { { "alwaysOnTop", "yes" } }, "alwaysOnTop" },
        { "shell:open_url", Json::object(), "url" },
        { "shell:exit", { { "code", "1" } }, "code" },
        { "shell:updater_check", Json::object(), "timeoutMs" },
        { "shell:updater_check", { { "timeoutMs", 0 } }, "timeoutMs" },
    };
    for (const Case& c : cases) {
        RecordingFacilities shell;
        auto result = run(shell, c.name, c.args);
        ASSERT_FALSE(result) << c.name << " " << c.args.dump();
        EXPECT_NE(result.error().find(c.name), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.key), std::string::npos) << result.error();
        EXPECT_TRUE(shell.calls.empty()) << c.name;
    }
}

TEST(ShellCommands, QueriesAnswerFromTheShell)
{
    RecordingFacilities shell;
    EXPECT_EQ(run(shell, "shell:app_version"), CommandResult(Json(kVersion)));
    EXPECT_EQ(run(shell, "shell:desktop_kind"), CommandResult(Json("sim")));
    auto monitors = run(shell, "shell:monitors");
    ASSERT_TRUE(monitors);
    EXPECT_EQ(monitors->dump(),
        R"([{"name":"DP-1","position":{"x":0,"y":0},"size":{"width":3840,"height":2160},"scale_factor":2.0},)"
        R"({"name":null,"position":{"x":3840,"y":0},"size":{"width":1920,"height":1080},"scale_factor":1.0}])");
}

TEST(ShellCommands, ExitAndRelaunch)
{
    RecordingFacilities shell;
    run(shell, "shell:exit");
    run(shell, "shell:exit", { { "code", 3 } });
    EXPECT_EQ(shell.calls, (std::vector<std::string> { "exit 0", "exit 3" }));
    EXPECT_EQ(run(shell, "shell:relaunch"), CommandResult(std::unexpected(std::string("no restart here"))));
}

TEST(ShellCommands, AShellWithoutUpdaterSaysSo)
{
    RecordingFacilities shell;
    const CommandResult none = std::unexpected(std::string("this shell has no updater"));
    EXPECT_EQ(run(shell, "shell:updater_check", { { "timeoutMs", 20000 } }), none);
    EXPECT_EQ(run(shell, "shell:updater_install"), none);
}

TEST(ShellCommands, UnknownShellCommandsAreRejected)
{
    RecordingFacilities shell;
    EXPECT_EQ(
        run(shell, "shell:format_disk"), CommandResult(std::unexpected(unknown_command_error("shell:format_disk"))));
}

TEST(ShellCommands, OnlyWebAndMailAddressesReachTheBrowser)
{
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        { "https://example.com/path?q=1", true },
        { "http://localhost:8080/", true },
        { "HTTPS://EXAMPLE.COM", true },
        { "mailto:someone@example.com", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "nimbradock://app/index.html", false },
        { "--help", false },
        { "example.com", false },
        { "https:", false },
        { "https://", false },
        { "https:///path", false },
        { "https:example.com", false },
        { "mailto:", false },
        { "https://example.com/a b", false },
        { "https://example.com/\n--x", false },
        { "", false },
    };
    for (const Case& c : cases) {
        RecordingFacilities shell;
        auto result = run(shell, "shell:open_url", { { "url", c.url } });
        EXPECT_EQ(result.has_value(), c.opened) << c.url;
        EXPECT_EQ(shell.calls.size(), c.opened ? 1u : 0u) << c.url;
    }
}

TEST(ShellCommands, MailAddressesReachTheOpenerWithSubjectAndBodyOnly)
{
    struct Case {
        const char* url;
        const char* opened; // what the opener is handed
    };
    const Case cases[] = {
        { "mailto:team@example.com", "mailto:team@example.com" },
        { "mailto:team@example.com?subject=Hi&body=See%20you", "mailto:team@example.com?subject=Hi&body=See%20you" },
        { "mailto:team@example.com?attach=/home/me/.ssh/id_rsa&subject=Hi", "mailto:team@example.com?subject=Hi" },
        { "mailto:a@example.com?cc=b@example.com&bcc=c@example.com&body=x&X-Header=1", "mailto:a@example.com?body=x" },
        { "MAILTO:a@example.com?SUBJECT=Hi&Attachment=/etc/passwd", "mailto:a@example.com?SUBJECT=Hi" },
        { "mailto:?subject=Hi&to=a@example.com", "mailto:?subject=Hi" },
        { "mailto:a@example.com?subject=Hi#fragment", "mailto:a@example.com?subject=Hi" },
        { "mailto:a@example.com?", "mailto:a@example.com" },
    };
    for (const Case& c : cases) {
        RecordingFacilities shell;
        auto result = run(shell, "shell:open_url", { { "url", c.url } });
        ASSERT_TRUE(result) << c.url << ": " << result.error();
        EXPECT_EQ(shell.calls, std::vector<std::string> { std::string("open ") + c.opened }) << c.url;
    }
    // Nothing left to address or say: refused.
    RecordingFacilities shell;
    EXPECT_FALSE(run(shell, "shell:open_url", { { "url", "mailto:?cc=a@example.com" } }));
    EXPECT_TRUE(shell.calls.empty());
}

TEST(PageCommand, ShellNamesReachTheFacilitiesAndTheRestTheDispatcher)
{
    RecordingFacilities shell;
    Executor executor;
    Dispatcher dispatcher(executor);
    dispatcher.bind("minimize_manager", [](const Args&) -> CommandResult { return Json("from the table"); });
    struct Case {
        std::string command;
        CommandResult reply;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        { "shell:window_minimize", Json(nullptr), { "minimize" } },
        { "minimize_manager", Json("from the table"), {} },
        { "shell:no_such_thing", std::unexpected(unknown_command_error("shell:no_such_thing")), {} },
        { "no_such_command", std::unexpected(unknown_command_error("no_such_command")), {} },
    };
    for (const Case& c : cases) {
        shell.calls.clear();
        std::optional<CommandResult> reply;
        run_page_command(BridgeMessage { .id = 7, .command = c.command, .args = Json::object() }, dispatcher, shell,
            [&reply](CommandResult result) { reply = std::move(result); });
        ASSERT_TRUE(reply.has_value()) << c.command;
        EXPECT_EQ(*reply, c.reply) << c.command;
        EXPECT_EQ(shell.calls, c.calls) << c.command;
    }
}

TEST(PageCommand, RefusedAddressesAreLoggedWithoutQueryOrFragment)
{
    const std::string long_path = "https://nimbradock.example/" + std::string(300, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "nimbradock://app/index.html?state=secret#token", "nimbradock://app/index.html" },
        { "https://evil.example/#access_token=abc", "https://evil.example/" },
        { "", "(no page)" },
        { "?only=query", "(no page)" },
        { long_path, long_path.substr(0, 200) },
    };
    for (const auto& [uri, shown] : cases)
        EXPECT_EQ(address_for_log(uri), shown) << uri;
}

} // namespace
} // namespace nimbradock::shell
