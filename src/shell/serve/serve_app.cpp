// The serve process: the core over a simulated desktop, the page server, and a main thread that
// runs main commands in order, as a webview shell's does.

#include <atomic>
#include <charconv>
#include <csignal>
#include <mutex>
#include <optional>
#include <ostream>

#include "app/cli.h"
#include "app/desktop_choice.h"
#include "session/dock_session.h"
#include "shell/bridge_message.h"
#include "shell/serve/main_queue.h"
#include "shell/serve/page_server.h"
#include "shell/serve/serve.h"
#include "shell/serve/serve_facilities.h"
#include "shell/serve/serve_guard.h"

namespace {

// Interrupt or terminate: serve ends as after the page closed the dock.
volatile std::sig_atomic_t g_serve_stop_requested = 0;

extern "C" void nimbradock_serve_on_stop_signal(int) noexcept
{
    g_serve_stop_requested = 1;
}

} // namespace

namespace nimbradock::shell::serve {
namespace {

struct ServeOptions {
    std::string desktop;
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
};

std::expected<ServeOptions, std::string> parse_serve_args(const std::vector<std::string>& args)
{
    ServeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word != "--desktop" && word != "--port" && word != "--host")
            return std::unexpected("unknown argument " + word);
        if (i + 1 >= args.size())
            return std::unexpected(word + " needs a value");
        const std::string& value = args[++i];
        if (word == "--desktop") {
            options.desktop = value;
        } else if (word == "--host") {
            options.host = value;
        } else {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), options.port);
            if (ec != std::errc() || end != value.data() + value.size())
                return std::unexpected("--port needs a port number from 0 to 65535, got \"" + value + "\"");
        }
    }
    if (options.desktop.empty())
        return std::unexpected(std::string("serve works on a simulated desktop only: give --desktop sim:FILE"));
    return options;
}

// Events go to every open channel; until the server exists there is nobody to tell.
class BroadcastEmitter final : public EventEmitter {
public:
    void emit(std::string_view event, const nlohmann::ordered_json& payload) override
    {
        const std::string text = js_literal(event_message(event, payload));
        std::lock_guard lock(m_mutex);
        if (m_server)
            m_server->broadcast(text);
    }
    void attach(PageServer* server)
    {
        std::lock_guard lock(m_mutex);
        m_server = server;
    }

private:
    std::mutex m_mutex;
    PageServer* m_server = nullptr;
};

// Lines on standard error from several threads, one whole line at a time.
class LineLog {
public:
    explicit LineLog(std::ostream& err)
        : m_err(err)
    {
    }
    void operator()(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_err << "nimbradock serve: " << line << std::endl;
    }

private:
    std::mutex m_mutex;
    std::ostream& m_err;
};

class ServeApp {
public:
    ServeApp(os::sim::SimDesktop& desktop, std::ostream& err)
        : m_log(err)
        , m_facilities(desktop, [this](int code) { m_main.quit(code); })
        , m_session(desktop, m_events, session::Updates::None, err)
    {
        m_session.bind_shell(m_facilities, m_facilities);
    }

    int run(os::io::LoopbackAddress address, std::uint16_t port, const std::string& key, std::ostream& out);

private:
    void receive(const std::shared_ptr<PageConnection>& from, const std::string& text, CommandSlot slot);
    void run_command(const std::weak_ptr<PageConnection>& from, BridgeMessage message, CommandSlot slot);

    LineLog m_log;
    BroadcastEmitter m_events;
    MainQueue m_main;
    ServeFacilities m_facilities;
    // Declared last, so destroyed first: its pools are joined while the rest is still there.
    session::DockSession m_session;
};

// The slot goes with the command to its answer; a refused message frees it at once.
void ServeApp::receive(const std::shared_ptr<PageConnection>& from, const std::string& text, CommandSlot slot)
{
    auto message = parse_bridge_message(text);
    if (!message) {
        m_log("refused a message from the page: " + message.error());
        return;
    }
    m_main.post([this, weak = std::weak_ptr(from), message = std::move(*message), slot = std::move(slot)]() mutable {
        run_command(weak, std::move(message), std::move(slot));
    });
}

void ServeApp::run_command(const std::weak_ptr<PageConnection>& from, BridgeMessage message, CommandSlot slot)
{
    // Worker commands answer from a worker thread; the page's connection may be gone by then.
    // A reply dropped unsent (the queue ended first) frees the slot as it goes.
    auto reply = [from, id = message.id, slot = std::move(slot)](CommandResult result) mutable {
        if (auto connection = from.lock())
            connection->send_text(js_literal(reply_message(id, result)));
        slot.reset();
    };
    dispatch_bridge_message(m_session.dispatcher(), std::move(message), std::move(reply));
}

int ServeApp::run(os::io::LoopbackAddress address, std::uint16_t port, const std::string& key, std::ostream& out)
{
    auto server = PageServer::start(
        address, port, key,
        [this](const std::shared_ptr<PageConnection>& from, const std::string& text, CommandSlot slot) {
            receive(from, text, std::move(slot));
        },
        [this](const std::string& line) { m_log(line); });
    if (!server) {
        m_log(server.error());
        return kExitCommandFailed;
    }
    m_events.attach(server->get());
    out << "nimbradock serve: the page is at " << page_address(address, (*server)->port(), key) << std::endl;
    out << "nimbradock serve: Ctrl+C ends it" << std::endl;

    // No dock window: the placement works on none, and the watcher starts at once.
    m_session.window_ready(os::kNoWindow);
    m_session.shown();
    const int code = m_main.run([] { return g_serve_stop_requested != 0; });

    // As the webview shells end: the dock's work first, then nothing reaches the pages any more;
    // the pools are joined when the session goes.
    m_session.end();
    m_events.attach(nullptr);
    (*server)->stop();
    return code;
}

} // namespace

int run_serve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto options = parse_serve_args(args);
    if (!options) {
        err << "nimbradock serve: " << options.error() << "\n" << usage_text();
        return kExitUsage;
    }
    auto address = serve_listen_address(options->host);
    if (!address) {
        err << "nimbradock serve: " << address.error() << "\n";
        return kExitUsage;
    }
    auto desktop = open_desktop(options->desktop);
    if (!desktop) {
        err << "nimbradock serve: " << desktop.error() << "\n";
        return kExitUsage;
    }
    auto* sim = dynamic_cast<os::sim::SimDesktop*>(desktop->get());
    if (!sim) {
        err << "nimbradock serve: serve works on a simulated desktop only, not on the " << (*desktop)->kind()
            << " desktop\n";
        return kExitUsage;
    }
    auto key = make_bridge_key();
    if (!key) {
        err << "nimbradock serve: cannot make the channel's key: " << key.error() << "\n";
        return kExitCommandFailed;
    }
    // The page's desktop lives in real time, as behind the dock window.
    sim->sim_clock().follow_real_time();
    g_serve_stop_requested = 0;
    std::signal(SIGINT, nimbradock_serve_on_stop_signal);
    std::signal(SIGTERM, nimbradock_serve_on_stop_signal);
    ServeApp app(*sim, err);
    const int code = app.run(*address, options->port, *key, out);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return code;
}

} // namespace nimbradock::shell::serve
