#include "shell/gtk/page_scripts.h"

#include "shell/bridge_message.h"
#include "shell/gtk/main_thread.h"

namespace nimbradock::shell::gtk {

PageScripts::~PageScripts()
{
    detach();
}

void PageScripts::attach(WebKitWebView* view)
{
    detach();
    m_view = view;
    m_trust.load_started();
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_gone), this);
}

void PageScripts::detach()
{
    if (m_view)
        g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
    m_trust.load_started();
}

void PageScripts::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept
{
    auto* scripts = static_cast<PageScripts*>(self);
    try {
        if (event == WEBKIT_LOAD_STARTED) {
            scripts->m_trust.load_started();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            // At commit the view's address is the committed document's own.
            const gchar* uri = webkit_web_view_get_uri(view);
            scripts->m_trust.load_committed(uri ? uri : "");
        }
    } catch (...) {
        scripts->m_trust.load_started();
    }
}

void PageScripts::on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) noexcept
{
    static_cast<PageScripts*>(self)->m_trust.load_started();
}

void PageScripts::post(std::string script, const char* world)
{
    run_on_main_thread([self = shared_from_this(), script = std::move(script), world] { self->run(script, world); });
}

void PageScripts::run(const std::string& script, const char* world)
{
    if (!trusted())
        return;
    webkit_web_view_evaluate_javascript(
        m_view, script.data(), static_cast<gssize>(script.size()), world, nullptr, nullptr, nullptr, nullptr);
}

void PageEmitter::emit(std::string_view event, const nlohmann::ordered_json& payload)
{
    m_scripts->post(event_script(event, payload));
}

} // namespace nimbradock::shell::gtk
