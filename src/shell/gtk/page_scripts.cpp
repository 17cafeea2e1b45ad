#include "shell/gtk/page_scripts.h"

#include "shell/bridge_message.h"
#include "shell/gtk/main_thread.h"
#include "shell/page_origin.h"

namespace nimbradock::shell::gtk {

std::string PageScripts::page_uri() const
{
    const gchar* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
    return uri ? uri : "";
}

void PageScripts::post(std::string script, const char* world)
{
    run_on_main_thread([self = shared_from_this(), script = std::move(script), world] { self->run(script, world); });
}

void PageScripts::run(const std::string& script, const char* world)
{
    if (!m_view || !is_page_origin(page_uri()))
        return;
    webkit_web_view_evaluate_javascript(
        m_view, script.data(), static_cast<gssize>(script.size()), world, nullptr, nullptr, nullptr, nullptr);
}

void PageEmitter::emit(std::string_view event, const nlohmann::ordered_json& payload)
{
    m_scripts->post(event_script(event, payload));
}

} // namespace nimbradock::shell::gtk
