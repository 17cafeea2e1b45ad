#include "shell/gtk/trace_log.h"

#include <cstdlib>
#include <string>

#include "shell/web_address.h"

namespace nimbradock::shell::gtk {
namespace {

std::string address_of(const gchar* uri)
{
    return address_for_log(uri ? uri : "");
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) noexcept
{
    if (event == WEBKIT_LOAD_FINISHED)
        g_printerr("nimbradock: page loaded: %s\n", address_of(webkit_web_view_get_uri(view)).c_str());
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) noexcept
{
    g_printerr(
        "nimbradock: page failed to load: %s: %s\n", address_of(uri).c_str(), error ? error->message : "unknown error");
    return FALSE;
}

} // namespace

bool trace_requested()
{
    // Read on the main thread at start-up, before any other thread could change the environment.
    const char* value = std::getenv("NIMBRADOCK_TRACE"); // NOLINT(concurrency-mt-unsafe)
    return value && std::string(value) == "1";
}

void TraceLog::bridge_hello()
{
    g_printerr("nimbradock: bridge: hello, handing the key to the dock page\n");
}

void TraceLog::command_accepted(const BridgeMessage& message)
{
    g_printerr("nimbradock: bridge: accepted %s id=%s\n", message.command.c_str(), message.id.dump().c_str());
}

void TraceLog::reply_sent(std::string_view command, const Json& id, const CommandResult& result)
{
    const std::string name(command);
    const std::size_t size = result ? result->dump().size() : result.error().size();
    g_printerr("nimbradock: bridge: answered %s id=%s %s (%zu bytes)\n", name.c_str(), id.dump().c_str(),
        result ? "ok" : "error", size);
}

void TraceLog::watch_loads(WebKitWebView* view)
{
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

} // namespace nimbradock::shell::gtk
