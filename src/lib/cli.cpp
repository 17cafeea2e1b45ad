#include "lib/cli.h"

#include <charconv>
#include <ostream>

#include "lib/desktop_choice.h"
#include "lib/dispatcher.h"

namespace nimbradock {
namespace {

struct InvokeOptions {
    std::string desktop;
    os::WindowHandle dock_window = os::kNoWindow;
    std::string command;
    std::string args_json;
};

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
        } else if (word.starts_with("--")) {
            return std::unexpected("unknown option " + word);
        } else {
            positional.push_back(word);
        }
    }
    if (positional.empty() || positional.size() > 2)
        return std::unexpected(std::string("expected COMMAND [ARGS_JSON]"));
    options.command = positional[0];
    options.args_json = positional.size() == 2 ? positional[1] : "{}";
    return options;
}

}  // namespace

std::string usage_text()
{
    return "usage: nimbradock [--desktop sim:FILE]\n"
           "       nimbradock invoke [--desktop sim:FILE] [--dock-window HWND] COMMAND [ARGS_JSON]\n"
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
    Json call_args = Json::parse(options->args_json, nullptr, false);
    if (call_args.is_discarded() || !call_args.is_object()) {
        err << "nimbradock invoke: ARGS_JSON must be a JSON object, got: " << options->args_json << "\n";
        return kExitUsage;
    }
    auto desktop = open_desktop(options->desktop, options->command);
    if (!desktop) {
        err << "nimbradock invoke: " << desktop.error() << "\n";
        return kExitUsage;
    }
    CallbackEmitter events([](std::string_view, const Json&) {});
    Executor executor;
    AppContext app(**desktop, events, executor);
    app.dock_window = options->dock_window;
    Dispatcher dispatcher(app);
    bind_all_commands(dispatcher);

    CommandResult result = dispatcher.call(options->command, call_args);
    if (!result) {
        err << result.error() << "\n";
        return kExitCommandFailed;
    }
    out << result->dump() << "\n";
    return kExitOk;
}

}  // namespace nimbradock
