#include "dock_probe.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>

#include <glib-unix.h>

#include "shell/gtk/gobject_ptr.h"
#include "shell/web_address.h"

namespace nimbradock::shell::gtk {
namespace {

std::string one_line(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += " | ";
        else if (c != '\r')
            out += c;
    }
    return out;
}

struct Evaluation {
    std::weak_ptr<SelfTest> self;
    std::function<void(SelfTest&, const std::optional<std::string>&)> done;
};

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) noexcept
{
    std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* raw_error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
    GErrorPtr error(raw_error);
    auto owned = adopt(value);
    std::optional<std::string> text;
    if (value) {
        GCharPtr string(jsc_value_to_string(value));
        if (string)
            text = string.get();
    }
    if (error)
        say(std::string("script failed: ") + error->message);
    if (auto self = evaluation->self.lock())
        evaluation->done(*self, text);
}

const char* getenv_or_null(const char* name)
{
    return std::getenv(name); // NOLINT(concurrency-mt-unsafe): read once on the main thread at start
}

} // namespace

void say(const std::string& line)
{
    g_printerr("selftest: %s\n", line.c_str());
}

std::optional<SelfTestMode> selftest_requested()
{
    const char* value = getenv_or_null("NIMBRADOCK_SELFTEST");
    if (!value)
        return std::nullopt;
    const std::string mode(value);
    if (mode == "bridge")
        return SelfTestMode::Bridge;
    if (mode == "attacks")
        return SelfTestMode::Attacks;
    g_printerr("nimbradock: NIMBRADOCK_SELFTEST=%s names no self-test (bridge, attacks); ignored\n", value);
    return std::nullopt;
}

std::optional<ProbeWeb> probe_web_from_environment()
{
    const char* https_origin = getenv_or_null("NIMBRADOCK_PROBE_WEB");
    const char* foreign_origin = getenv_or_null("NIMBRADOCK_PROBE_FOREIGN");
    const char* certificate = getenv_or_null("NIMBRADOCK_PROBE_CERT");
    if (!https_origin || !foreign_origin || !certificate)
        return std::nullopt;
    return ProbeWeb { .https_origin = https_origin, .foreign_origin = foreign_origin, .certificate = certificate };
}

SelfTest::SelfTest(SelfTestMode mode, const DockProbeAccess& dock, ProbeWeb web)
    : m_mode(mode)
    , m_view(dock.dock_view)
    , m_key(dock.bridge_key)
    , m_events(dock.events)
    , m_web(std::move(web))
{
}

std::shared_ptr<SelfTest> SelfTest::start(SelfTestMode mode, const DockProbeAccess& dock, ProbeWeb web)
{
    std::shared_ptr<SelfTest> test(new SelfTest(mode, dock, std::move(web)));
    g_printerr("nimbradock: self-test mode %s: serving probe pages at nimbradock://probe, popups from %s\n",
        mode == SelfTestMode::Bridge ? "bridge" : "attacks", test->m_web.https_origin.c_str());
    // The test's web server has a certificate of its own; it is trusted for 127.0.0.1 only.
    GError* raw_error = nullptr;
    auto certificate = adopt(g_tls_certificate_new_from_file(test->m_web.certificate.c_str(), &raw_error));
    GErrorPtr error(raw_error);
    if (certificate)
        webkit_web_context_allow_tls_certificate_for_host(dock.web_context, certificate.get(), "127.0.0.1");
    else
        say(std::string("cannot read the web server's certificate: ") + (error ? error->message : "?"));
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(test->m_view), TRUE);
    g_object_add_weak_pointer(G_OBJECT(test->m_view), reinterpret_cast<gpointer*>(&test->m_view));
    g_signal_connect(test->m_view, "load-changed", G_CALLBACK(on_load_changed), test.get());
    test->m_usr1_source = g_unix_signal_add(SIGUSR1, on_usr1, test.get());
    test->wait_for_page(mode == SelfTestMode::Bridge ? &SelfTest::run_probes : &SelfTest::run_attacks);
    return test;
}

SelfTest::~SelfTest()
{
    m_event_stream = {};
    if (m_usr1_source)
        g_source_remove(m_usr1_source);
    if (m_attack_popup)
        g_object_remove_weak_pointer(G_OBJECT(m_attack_popup), reinterpret_cast<gpointer*>(&m_attack_popup));
    if (m_view) {
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
    }
}

void SelfTest::later(unsigned delay_ms, Step step)
{
    struct Later {
        std::weak_ptr<SelfTest> self;
        Step step;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, delay_ms,
        [](gpointer data) noexcept -> gboolean {
            auto* pending = static_cast<Later*>(data);
            if (auto self = pending->self.lock())
                ((*self).*(pending->step))();
            return G_SOURCE_REMOVE;
        },
        new Later { weak_from_this(), step }, [](gpointer data) noexcept { delete static_cast<Later*>(data); });
}

void SelfTest::evaluate(WebKitWebView* view, const std::string& script, const char* world, ResultStep done)
{
    if (!view)
        return;
    auto* evaluation = new Evaluation { weak_from_this(),
        [done](SelfTest& self, const std::optional<std::string>& result) { (self.*done)(result); } };
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), world, nullptr, nullptr, on_evaluated, evaluation);
}

void SelfTest::post_from_page(int id, std::string_view command, std::string_view args_json)
{
    // Exactly what the view does: through window.webkit.messageHandlers.nimbradock in the page's
    // main world.
    const std::string message = "JSON.stringify({ id: " + std::to_string(id) + ", cmd: '" + std::string(command)
        + "', args: " + std::string(args_json) + " })";
    evaluate(m_view, "window.webkit.messageHandlers.nimbradock.postMessage(" + message + "); 'posted'", nullptr,
        &SelfTest::ignore_result);
}

void SelfTest::post_with_key(int id, const std::string& key)
{
    // The bridge's own world holds the native handler; a message posted there skips the page's
    // side of the bridge, so only the native side's checks stand in its way.
    const Json message = { { "id", id }, { "cmd", "get_windows" }, { "args", Json::object() } };
    const Json envelope = { { "key", key }, { "message", message.dump() } };
    evaluate(m_view,
        "window.webkit.messageHandlers.nimbradock.postMessage(" + js_literal(Json(envelope.dump())) + "); 'posted'",
        kBridgeWorld, &SelfTest::ignore_result);
}

void SelfTest::wait_for_page(Step then)
{
    m_when_page_ready = then;
    m_last_text.clear();
    if (m_windows_answered)
        later(kPollMs, &SelfTest::poll_page_text);
}

void SelfTest::poll_page_text()
{
    evaluate(m_view, "document.body ? document.body.innerText : ''", kProbeWorld, &SelfTest::page_text_read);
}

void SelfTest::page_text_read(const std::optional<std::string>& text)
{
    const std::string current = text.value_or("");
    const bool stable = current == m_last_text;
    if (!stable)
        say("page text: " + one_line(current));
    m_last_text = current;
    const bool all_cards = m_foreground && std::ranges::all_of(m_windows, [&](const auto& window) {
        return window.first == *m_foreground || current.find(window.second) != std::string::npos;
    });
    if (!(stable && all_cards && m_kind_answered && m_when_page_ready)) {
        later(kPollMs, &SelfTest::poll_page_text);
        return;
    }
    const Step step = std::exchange(m_when_page_ready, nullptr);
    (this->*step)();
}

void SelfTest::storage_read(const std::optional<std::string>& mark)
{
    say("storage mark before: " + mark.value_or("(unreadable)"));
}

void SelfTest::command_accepted(const BridgeMessage& message)
{
    if (message.id.is_number_integer() && message.id.get<long long>() >= 7000)
        say("accepted " + message.command + " id=" + message.id.dump());
}

void SelfTest::reply_sent(std::string_view command, const Json& id, const CommandResult& result)
{
    if (command == "get_windows" && result && result->is_array() && !m_windows_answered) {
        m_windows_answered = true;
        for (const Json& window : *result)
            m_windows.emplace_back(window.value("hwnd", 0LL), window.value("title", ""));
        say("get_windows answered through the bridge with " + std::to_string(m_windows.size()) + " windows");
        if (m_when_page_ready)
            later(kPollMs, &SelfTest::poll_page_text);
    }
    if (command == "shell:desktop_kind")
        m_kind_answered = true;
    if (command == "get_foreground_app_window" && result && result->is_number_integer() && !m_foreground)
        m_foreground = result->get<long long>();
    if (!id.is_number_integer() || id.get<long long>() < 7000)
        return;
    constexpr std::size_t kMaxPrinted = 400;
    std::string shown = result ? result->dump() : Json(result.error()).dump();
    if (shown.size() > kMaxPrinted)
        shown = shown.substr(0, kMaxPrinted) + "...";
    say("reply " + std::string(command) + " id=" + id.dump() + " ok=" + (result ? "true " : "false ") + shown);
    m_pending_replies.erase(id.get<long long>());
    if (m_mode == SelfTestMode::Bridge && m_ready == false && !m_event_sent && m_pending_replies.empty()
        && id.get<long long>() >= 7300)
        send_event();
}

void SelfTest::message_refused(std::string_view uri, std::string_view reason)
{
    say("refused a message from " + address_for_log(uri) + ": " + std::string(reason));
}

void SelfTest::popup_shown(const std::string& label, GtkWindow* window)
{
    say("popup " + label + " shown");
    if (m_mode != SelfTestMode::Attacks || m_attack_popup)
        return;
    m_attack_popup = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
    g_object_add_weak_pointer(G_OBJECT(m_attack_popup), reinterpret_cast<gpointer*>(&m_attack_popup));
}

void SelfTest::popup_denied(std::string_view uri)
{
    say("popup denied: " + address_for_log(uri));
}

void SelfTest::navigation_refused(std::string_view uri, NavigationVerdict verdict)
{
    say("dock view navigation "
        + std::string(verdict == NavigationVerdict::OpenInBrowser ? "sent to the browser" : "refused") + ": "
        + address_for_log(uri));
}

void SelfTest::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) noexcept
{
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    const gchar* uri = webkit_web_view_get_uri(view);
    say("dock view committed " + address_for_log(uri ? uri : ""));
}

gboolean SelfTest::on_usr1(gpointer self) noexcept
{
    auto* test = static_cast<SelfTest*>(self);
    test->m_finish_requested = true;
    if (test->m_ready && test->m_mode == SelfTestMode::Bridge)
        test->finish_bridge();
    return G_SOURCE_CONTINUE;
}

} // namespace nimbradock::shell::gtk
