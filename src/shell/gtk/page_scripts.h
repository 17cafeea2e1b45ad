#pragma once
// The native -> page half of the command channel: scripts run in the dock page (replies and
// events), and the event emitter the native core pushes events through.

#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "channel/event_emitter.h"

namespace nimbradock::shell::gtk {

class PageScripts : public std::enable_shared_from_this<PageScripts> {
public:
    // Main thread. The view stays ours to destroy; detach before it goes.
    void attach(WebKitWebView* view) { m_view = view; }
    void detach() { m_view = nullptr; }
    WebKitWebView* view() const { return m_view; }

    // The address of the document the dock view shows, "" when none. Main thread.
    std::string page_uri() const;

    // Any thread: runs `script` in the dock page's main world (or the named script world) on the
    // main thread, provided the dock view still shows a page of its own origin (results never
    // reach a page that navigated away).
    void post(std::string script, const char* world = nullptr);

private:
    void run(const std::string& script, const char* world);

    WebKitWebView* m_view = nullptr; // main thread only
};

// Pushes native events to the page as window.__nimbradock.emit(event, payload).
class PageEmitter final : public EventEmitter {
public:
    explicit PageEmitter(std::shared_ptr<PageScripts> scripts)
        : m_scripts(std::move(scripts))
    {
    }
    void emit(std::string_view event, const nlohmann::ordered_json& payload) override;

private:
    std::shared_ptr<PageScripts> m_scripts;
};

} // namespace nimbradock::shell::gtk
