// Feeds arbitrary bytes to every way the page reaches the native core: the webview bridge's
// envelope and message, the WebSocket frames and handshake head of `serve`, and `invoke`'s
// arguments for any command of the table. Every command a message names runs through the real
// dispatcher with the real bodies on the built-in demo desktop; only the sign-in commands, which
// would start a server and open the system browser, stop after decoding their arguments.
// What must hold for every input: nothing crashes or hangs, no parser throws, and no command
// answers with the text the dispatcher gives an exception that reached it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "app/command_bindings.h"
#include "channel/dispatcher.h"
#include "net/request_head.h"
#include "os/sim/sim_desktop.h"
#include "shell/bridge_message.h"
#include "shell/page_assets.h"
#include "shell/serve/serve_guard.h"
#include "shell/serve/websocket.h"
#include "shell/shell_commands.h"

namespace {

using namespace nimbradock;
using shell::serve::ClientMessage;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::uint16_t kPort = 5180;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The shell's facilities and dock window with nothing behind them: no window to move, no browser
// to open.
class InertShell final : public shell::ShellFacilities, public DockWindowControl {
public:
    std::vector<shell::MonitorInfo> monitors() override { return {}; }
    std::expected<void, std::string> open_in_browser(const std::string&) override { return {}; }
    void exit(int) override { }
    std::expected<void, std::string> relaunch() override { return {}; }

    void close_dock_window() override { }
    void minimize_dock_window() override { }
    std::expected<bool, std::string> is_dock_window_visible() override { return true; }
    std::expected<bool, std::string> is_dock_window_minimized() override { return false; }
    std::expected<void, std::string> show_dock_window() override { return {}; }
    std::expected<void, std::string> restore_dock_window() override { return {}; }
    std::expected<void, std::string> focus_dock_window() override { return {}; }
    std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton) override { return {}; }
    std::expected<void, std::string> hide_dock_window() override { return {}; }
    std::expected<void, std::string> move_dock_window(int, int) override { return {}; }
    std::expected<void, std::string> resize_dock_window(int, int) override { return {}; }
    std::expected<void, std::string> keep_dock_window_above(bool) override { return {}; }
    std::expected<void, std::string> let_clicks_through_dock_window(bool) override { return {}; }
};

os::sim::SimWorld demo_world()
{
    auto world = os::sim::parse_scenario(nlohmann::json::parse(shell::demo_scenario_text(), nullptr, true, true));
    require(world.has_value());
    return *world;
}

// The core, made once; each input starts from the demo desktop as it was.
struct Core {
    os::sim::SimWorld initial = demo_world();
    os::sim::SimDesktop desktop { initial };
    CallbackEmitter events { [](std::string_view, const nlohmann::ordered_json&) {} };
    Executor executor;
    AppContext app { desktop, events, executor };
    Dispatcher dispatcher { executor };
    InertShell shell;

    Core()
    {
        bind_all_commands(dispatcher, app);
        shell::bind_shell_commands(dispatcher, shell, shell);
    }
};

Core& core()
{
    static Core* const made = new Core(); // never destroyed: worker threads may outlive main's return
    return *made;
}

void run_command(std::string_view name, const Json& args)
{
    Core& c = core();
    // The core's rows that need no desktop reach the real system (sign-in, autostart): decoded only.
    if (const CommandEntry* entry = find_command(name);
        entry && entry->bound_by == BoundBy::Core && entry->uses_desktop == UsesDesktop::No) {
        const auto decoded = decode_args(entry->name, entry->args, args);
        require(decoded || !decoded.error().empty());
        return;
    }
    const CommandResult result = c.dispatcher.call(name, args);
    if (result) {
        (void)shell::js_literal(*result);
        return;
    }
    require(!result.error().starts_with("command " + std::string(name) + " failed"));
}

void run_message(std::string_view text)
{
    const auto message = shell::parse_bridge_message(text);
    if (!message)
        return;
    require(message->args.is_object());
    if (message->refused) {
        require(message->args.empty());
        return;
    }
    run_command(message->command, message->args);
    (void)shell::reply_script(message->id, CommandResult(Json(nullptr)));
}

void bridge(std::string_view text)
{
    const auto envelope = shell::parse_envelope(text);
    if (envelope && std::holds_alternative<shell::KeyedMessage>(*envelope))
        run_message(std::get<shell::KeyedMessage>(*envelope).message);
    run_message(text);
}

// The client's bytes arrive in pieces whose sizes come from the input's own bytes.
void websocket_frames(std::string_view bytes)
{
    shell::serve::FrameReader reader;
    std::size_t step = 1;
    while (!bytes.empty()) {
        step = 1 + (step * 31 + static_cast<unsigned char>(bytes.front())) % 97;
        const std::size_t size = std::min(step, bytes.size());
        reader.feed(bytes.substr(0, size));
        bytes.remove_prefix(size);
        while (auto message = reader.next()) {
            if (message->kind == ClientMessage::Kind::Text)
                run_message(message->payload);
            if (message->kind == ClientMessage::Kind::Close || message->kind == ClientMessage::Kind::Failed)
                return;
        }
        require(reader.buffered() <= shell::serve::kMaxMessageBytes + 14 + 97);
    }
}

void handshake_head(std::string_view text)
{
    const auto head = net::parse_request_head(text);
    if (!head || !head->well_formed)
        return;
    if (shell::serve::check_channel_request(*head, kPort, kKey))
        require(net::query_value(head->target, "key") == kKey);
}

void invoke(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const auto& table = command_table();
    const CommandEntry& entry = table[static_cast<unsigned char>(bytes.front()) % table.size()];
    const Json args = Json::parse(bytes.substr(1), nullptr, false);
    if (!args.is_discarded() && args.is_object())
        run_command(entry.name, args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    core().desktop.mutate([](os::sim::SimWorld& world) { world = core().initial; });
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        bridge(rest);
        break;
    case 1:
        websocket_frames(rest);
        break;
    case 2:
        handshake_head(rest);
        break;
    default:
        invoke(rest);
        break;
    }
    return 0;
}
