// The shell's rows of the command table, through the one dispatcher the page's messages reach:
// the dock window's operations, the shell's facilities, the updater, and what a row answers where
// no shell bound it.

#include <gtest/gtest.h>

#include "../dock/fake_dock_window.h"
#include "../window_model/sim_fixture.h"
#include "app/command_bindings.h"
#include "app/version.h"
#include "shell/shell_commands.h"
#include "shell/web_address.h"

namespace nimbradock::shell {
namespace {

// Records what the commands asked of the toolkit besides the window.
class RecordingFacilities final : public ShellFacilities {
public:
    std::vector<MonitorInfo> monitors() override
    {
        return { { .name = "DP-1", .x = 0, .y = 0, .width = 3840, .height = 2160, .scale_factor = 2.0 },
            { .name = std::nullopt, .x = 3840, .y = 0, .width = 1920, .height = 1080, .scale_factor = 1.0 } };
    }
    std::expected<void, std::string> open_in_browser(const std::string& url) override
    {
        calls.push_back("open " + url);
        return {};
    }
    void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
    std::expected<void, std::string> relaunch() override { return std::unexpected(std::string("no restart here")); }

    std::vector<std::string> calls;
};

// The core's commands over an empty simulated desktop, with or without a shell's rows bound.
struct Channel {
    enum class With { Shell, NoShell };

    explicit Channel(With with = With::Shell)
    {
        bind_all_commands(dispatcher, app);
        if (with == With::Shell)
            bind_shell_commands(dispatcher, window, shell);
    }
    CommandResult run(std::string_view name, Json args = Json::object()) { return dispatcher.call(name, args); }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> all = window.calls;
        all.insert(all.end(), shell.calls.begin(), shell.calls.end());
        return all;
    }

    os::sim::SimDesktop desktop = testing::make_sim_desktop(nlohmann::json::object());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app { desktop, events, executor };
    Dispatcher dispatcher { executor };
    testing::FakeDockWindow window;
    RecordingFacilities shell;
};

TEST(ShellCommands, WindowOperationsReachTheDockWindow)
{
    Channel channel;
    EXPECT_EQ(channel.run("shell:window_set_position", { { "x", -1920 }, { "y", 40 } }), CommandResult(Json(nullptr)));
    EXPECT_EQ(
        channel.run("shell:window_set_size", { { "width", 1280 }, { "height", 165 } }), CommandResult(Json(nullptr)));
    channel.run("shell:window_set_always_on_top", { { "alwaysOnTop", true } });
    channel.run("shell:window_set_ignore_cursor_events", { { "ignore", true } });
    channel.run("shell:window_minimize");
    EXPECT_EQ(channel.run("shell:window_is_minimized"), CommandResult(Json(true)));
    channel.run("shell:window_show");
    channel.run("shell:window_hide");
    EXPECT_EQ(channel.window.calls,
        (std::vector<std::string> { "move -1920,40", "resize 1280x165", "above", "click-through", "minimize",
            "is_minimized", "restore", "show", "hide" }));
    EXPECT_FALSE(channel.window.minimized) << "showing a minimised dock brings it back";
}

TEST(ShellCommands, WindowFailuresAreAnsweredExceptTheFocusWhichIsARequest)
{
    Channel channel;
    channel.window.failing = { "hide", "focus" };
    EXPECT_EQ(channel.run("shell:window_hide"), CommandResult(std::unexpected(std::string("hide failed"))));
    EXPECT_EQ(channel.run("shell:window_focus"), CommandResult(Json(nullptr)));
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
    };
    for (const Case& c : cases) {
        Channel channel;
        auto result = channel.run(c.name, c.args);
        ASSERT_FALSE(result) << c.name << " " << c.args.dump();
        EXPECT_NE(result.error().find(c.name), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.key), std::string::npos) << result.error();
        EXPECT_TRUE(channel.calls().empty()) << c.name;
    }
}

TEST(ShellCommands, QueriesAnswerFromTheShellAndTheProgram)
{
    Channel channel;
    EXPECT_EQ(channel.run("shell:app_version"), CommandResult(Json(kVersion)));
    EXPECT_EQ(channel.run("shell:desktop_kind"), CommandResult(Json("sim")));
    auto monitors = channel.run("shell:monitors");
    ASSERT_TRUE(monitors);
    EXPECT_EQ(monitors->dump(),
        R"([{"name":"DP-1","position":{"x":0,"y":0},"size":{"width":3840,"height":2160},"scale_factor":2.0},)"
        R"({"name":null,"position":{"x":3840,"y":0},"size":{"width":1920,"height":1080},"scale_factor":1.0}])");
}

TEST(ShellCommands, ExitAndRelaunch)
{
    Channel channel;
    channel.run("shell:exit");
    channel.run("shell:exit", { { "code", 3 } });
    EXPECT_EQ(channel.shell.calls, (std::vector<std::string> { "exit 0", "exit 3" }));
    EXPECT_EQ(channel.run("shell:relaunch"), CommandResult(std::unexpected(std::string("no restart here"))));
}

TEST(ShellCommands, RowsNobodyBoundSayWhatIsMissing)
{
    struct Case {
        const char* name;
        Json args;
        const char* error;
    };
    const Case cases[] = {
        { "shell:window_show", Json::object(), "shell:window_show needs the dock window" },
        { "shell:window_set_size", { { "width", 10 }, { "height", 10 } },
            "shell:window_set_size needs the dock window" },
        { "shell:monitors", Json::object(), "shell:monitors needs a dock shell" },
        { "shell:updater_check", { { "timeoutMs", 20000 } }, "shell:updater_check needs the updater" },
        { "shell:updater_install", Json::object(), "shell:updater_install needs the updater" },
    };
    Channel channel(Channel::With::NoShell);
    for (const Case& c : cases)
        EXPECT_EQ(channel.run(c.name, c.args), CommandResult(std::unexpected(std::string(c.error)))) << c.name;
    // The program's own rows need no shell.
    EXPECT_EQ(channel.run("shell:app_version"), CommandResult(Json(kVersion)));
    // A shell with a window but without the updater says so too.
    Channel with_shell;
    EXPECT_EQ(with_shell.run("shell:updater_install"),
        CommandResult(std::unexpected(std::string("shell:updater_install needs the updater"))));
}

TEST(ShellCommands, UnknownShellCommandsAreRejected)
{
    Channel channel;
    EXPECT_EQ(
        channel.run("shell:format_disk"), CommandResult(std::unexpected(unknown_command_error("shell:format_disk"))));
}

TEST(ShellCommands, TheTableListsEveryShellRowAsNeedingAShell)
{
    const Json table = command_table_json();
    int shell_rows = 0;
    for (const Json& row : table) {
        const std::string name = row.at("name");
        const bool program_row = name == "shell:app_version" || name == "shell:desktop_kind";
        if (name.starts_with("shell:") && !program_row) {
            ++shell_rows;
            EXPECT_TRUE(row.at("needsShell").get<bool>()) << name;
            EXPECT_EQ(row.at("boundBy"), "shell") << name;
        } else {
            EXPECT_FALSE(row.at("needsShell").get<bool>()) << name;
        }
    }
    EXPECT_EQ(shell_rows, 15);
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
    Channel channel;
    for (const Case& c : cases) {
        channel.shell.calls.clear();
        auto result = channel.run("shell:open_url", { { "url", c.url } });
        EXPECT_EQ(result.has_value(), c.opened) << c.url;
        EXPECT_EQ(channel.shell.calls.size(), c.opened ? 1u : 0u) << c.url;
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
    Channel channel;
    for (const Case& c : cases) {
        channel.shell.calls.clear();
        auto result = channel.run("shell:open_url", { { "url", c.url } });
        ASSERT_TRUE(result) << c.url << ": " << result.error();
        EXPECT_EQ(channel.shell.calls, std::vector<std::string> { std::string("open ") + c.opened }) << c.url;
    }
    // Nothing left to address or say: refused.
    channel.shell.calls.clear();
    EXPECT_FALSE(channel.run("shell:open_url", { { "url", "mailto:?cc=a@example.com" } }));
    EXPECT_TRUE(channel.shell.calls.empty());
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
