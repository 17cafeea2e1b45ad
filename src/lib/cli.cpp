#include "lib/cli.h"

#include <charconv>
#include <vector>
#include <ostream>

#include "lib/desktop_choice.h"
#include "lib/dispatcher.h"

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
};

std::expected<InvokeCall, std::string> make_call(const std::vector<std::string>& words)
{
    if (words.empty() || words.size() > 2)
        return std::unexpected(std::string("expected COMMAND [ARGS_JSON]"));
    return InvokeCall{words[0], words.size() == 2 ? words[1] : "{}"};
}

std::expected<InvokeOptions, std::string> parse_invoke(const std::vector<std::string>& words)
{
    InvokeOptions options;
    std::vector<std::string> positional;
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
        } else if (word.starts_with("--")) {
            return std::unexpected("unknown option " + word);
        } else {
            positional.push_back(word);
        }
    }
    auto call = make_call(positional);
    if (!call)
        return std::unexpected(call.error());
    options.calls.push_back(*call);
    return options;
}

}  // namespace

std::string usage_text()
{
    return "usage: nimbradock [--desktop sim:FILE]\n"
           "       nimbradock invoke [--desktop sim:FILE] [--dock-window HWND] COMMAND [ARGS_JSON]\n"
           "                         [--then COMMAND [ARGS_JSON]]...\n"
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
        call_args.push_back(Json::parse(call.args_json, nullptr, false));
        if (call_args.back().is_discarded() || !call_args.back().is_object()) {
            err << "nimbradock invoke: ARGS_JSON must be a JSON object, got: " << call.args_json << "\n";
            return kExitUsage;
        }
    }
    auto desktop = open_desktop(options->desktop);
    if (!desktop) {
        err << "nimbradock invoke: " << desktop.error() << "\n";
        return kExitUsage;
    }
    CallbackEmitter events([](std::string_view, const Json&) {});
    Executor executor;
    AppContext app(**desktop, events, executor);
    app.dock_window = options->dock_window;
    app.dock.dock_window = options->dock_window;
    Dispatcher dispatcher(app);
    bind_all_commands(dispatcher);

    // One result a line; the first failure ends the run.
    for (std::size_t i = 0; i < options->calls.size(); ++i) {
        CommandResult result = dispatcher.call(options->calls[i].command, call_args[i]);
        if (!result) {
            err << result.error() << "\n";
            return kExitCommandFailed;
        }
        out << result->dump() << "\n" << std::flush;
    }
    return kExitOk;
}

}  // namespace nimbradock
