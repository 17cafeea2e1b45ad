#include "app/cli.h"

#include <charconv>
#include <chrono>
#include <ostream>
#include <vector>

#include "app/command_bindings.h"
#include "app/desktop_choice.h"
#include "app/window_watcher_thread.h"
#include "text/json_depth.h"

namespace nimbradock {
namespace {

struct InvokeCall {
    std::string command;
    std::string args_json;
};

struct InvokeOptions {
    std::string desktop;
    os::WindowHandle dock_window = os::kNoWindow;
    // One or more commands, run in order in the same process (so they share the dock state).
    std::vector<InvokeCall> calls;
    bool watch = false;
    std::optional<std::chrono::milliseconds> watch_for; // nothing: until the process is ended
};

std::expected<InvokeCall, std::string> make_call(const std::vector<std::string>& words)
{
    if (words.empty() || words.size() > 2)
        return std::unexpected(std::string("expected COMMAND [ARGS_JSON]"));
    return InvokeCall { words[0], words.size() == 2 ? words[1] : "{}" };
}

std::expected<std::chrono::milliseconds, std::string> parse_seconds(const std::string& text)
{
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0) || seconds > 1e9)
        return std::unexpected("--for needs a number of seconds, got \"" + text + "\"");
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

std::expected<InvokeOptions, std::string> parse_invoke(const std::vector<std::string>& words)
{
    InvokeOptions options;
    std::vector<std::string> positional;
    bool chained = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto value = [&]() -> std::expected<std::string, std::string> {
            if (i + 1 >= words.size())
                return std::unexpected(word + " needs a value");
            return words[++i];
        };
        if (word == "--desktop") {
            auto v = value();
            if (!v)
                return std::unexpected(v.error());
            options.desktop = *v;
        } else if (word == "--dock-window") {
            auto v = value();
            if (!v)
                return std::unexpected(v.error());
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), options.dock_window);
            if (ec != std::errc() || end != v->data() + v->size())
                return std::unexpected("--dock-window needs a window handle, got \"" + *v + "\"");
        } else if (word == "--then") {
            auto call = make_call(positional);
            if (!call)
                return std::unexpected(call.error());
            options.calls.push_back(*call);
            positional.clear();
            chained = true;
        } else if (word == "--watch") {
            options.watch = true;
        } else if (word == "--for") {
            auto v = value();
            if (!v)
                return std::unexpected(v.error());
            auto duration = parse_seconds(*v);
            if (!duration)
                return std::unexpected(duration.error());
            options.watch_for = *duration;
        } else if (word.starts_with("--")) {
            return std::unexpected("unknown option " + word);
        } else {
            positional.push_back(word);
        }
    }
    if (options.watch) {
        if (!positional.empty() || chained)
            return std::unexpected(std::string("--watch takes no command"));
        return options;
    }
    if (options.watch_for)
        return std::unexpected(std::string("--for goes with --watch"));
    auto call = make_call(positional);
    if (!call)
        return std::unexpected(call.error());
    options.calls.push_back(*call);
    return options;
}

// Prints each watcher event as one line {"event": NAME, "payload": PAYLOAD} until the time is up
// (on the desktop's own clock, so a simulated desktop runs its timeline in no real time).
int run_watch(AppContext& app, std::optional<std::chrono::milliseconds> watch_for, std::ostream& out)
{
    CallbackEmitter lines([&out](std::string_view event, const Json& payload) {
        Json line;
        line["event"] = event;
        line["payload"] = payload;
        out << line.dump() << std::endl;
    });
    os::Clock& clock = app.desktop.clock();
    wm::WindowWatcher watcher(app.windows.discovery, app.windows.capture, clock, watcher_emit(lines));
    const os::TimePoint deadline = clock.now() + watch_for.value_or(std::chrono::milliseconds::zero());
    watcher.run([&] { return !watch_for || clock.now() < deadline; });
    return kExitOk;
}

} // namespace

std::string usage_text()
{
    return "usage: nimbradock [--desktop sim:FILE]\n"
           "       nimbradock invoke [--desktop sim:FILE] [--dock-window HWND] COMMAND [ARGS_JSON]\n"
           "                         [--then COMMAND [ARGS_JSON]]...\n"
           "       nimbradock invoke --watch [--desktop sim:FILE] [--for SECONDS]\n"
           "       nimbradock serve --desktop sim:FILE [--port N] [--host 127.0.0.1|::1]\n"
           "       nimbradock --version\n"
           "       nimbradock --command-table\n";
}

int run_invoke(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto options = parse_invoke(args);
    if (!options) {
        err << "nimbradock invoke: " << options.error() << "\n" << usage_text();
        return kExitUsage;
    }
    std::vector<Json> call_args;
    for (const InvokeCall& call : options->calls) {
        auto [parsed, too_deep] = text::parse_depth_capped<Json>(call.args_json);
        call_args.push_back(std::move(parsed));
        if (too_deep || call_args.back().is_discarded() || !call_args.back().is_object()) {
            err << "nimbradock invoke: ARGS_JSON must be a JSON object, got: " << call.args_json << "\n";
            return kExitUsage;
        }
    }
    // A lone command may be one that needs no desktop; a chain or a watch needs one.
    const std::string_view lone_command
        = options->calls.size() == 1 ? std::string_view(options->calls.front().command) : std::string_view();
    auto desktop = open_desktop(options->desktop, lone_command);
    if (!desktop) {
        err << "nimbradock invoke: " << desktop.error() << "\n";
        return kExitUsage;
    }
    CallbackEmitter events([](std::string_view, const Json&) {});
    Executor executor;
    AppContext app(**desktop, events, executor);
    app.dock.state.update([&](DockPlacement& p) { p.window = options->dock_window; });
    if (options->watch)
        return run_watch(app, options->watch_for, out);
    Dispatcher dispatcher(executor);
    bind_all_commands(dispatcher, app);

    // One result a line; the first failure ends the run.
    for (std::size_t i = 0; i < options->calls.size(); ++i) {
        CommandResult result = dispatcher.call(options->calls[i].command, std::move(call_args[i]));
        if (!result) {
            err << result.error() << "\n";
            return kExitCommandFailed;
        }
        out << result->dump() << "\n" << std::flush;
    }
    return kExitOk;
}

} // namespace nimbradock
