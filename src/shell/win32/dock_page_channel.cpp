// The dock view's navigation rules and the page -> native half of the command channel
// (dock_webview.h says who may use it).

#include <cstdio>
#include <string>

#include "os/io/open_url.h"
#include "shell/page_origin.h"
#include "shell/web_address.h"
#include "shell/win32/dock_webview.h"

namespace nimbradock::shell::win32 {

HRESULT DockWebView::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args)
{
    CoTaskText uri;
    const std::string address = SUCCEEDED(args->get_Uri(uri.put())) ? uri.utf8() : std::string();
    BOOL user_initiated = FALSE;
    if (FAILED(args->get_IsUserInitiated(&user_initiated)))
        user_initiated = FALSE;
    const NavigationVerdict verdict
        = dock_view_navigation(address, user_initiated ? NavigationInitiator::User : NavigationInitiator::Page);
    if (verdict == NavigationVerdict::Allow) {
        // Trust follows the committed document: none until this load commits.
        m_page.load_started();
        return S_OK;
    }
    args->put_Cancel(TRUE);
    const std::string shown = address_for_log(address);
    if (verdict == NavigationVerdict::Deny) {
        std::fprintf(stderr, "nimbradock: refused a navigation of the dock view to %s\n", shown.c_str());
        return S_OK;
    }
    std::fprintf(stderr, "nimbradock: the dock view stays on its page; opening %s in the browser\n", shown.c_str());
    if (auto url = openable_url(address)) {
        if (auto opened = os::io::open_url(*url); !opened)
            std::fprintf(stderr, "nimbradock: cannot open the link in the browser: %s\n", opened.error().c_str());
    }
    return S_OK;
}

HRESULT DockWebView::on_content_loading()
{
    CoTaskText source;
    if (!m_view || FAILED(m_view->get_Source(source.put()))) {
        m_page.load_started();
        return S_OK;
    }
    m_page.load_committed(source.utf8());
    return S_OK;
}

HRESULT DockWebView::on_navigation_completed()
{
    // A load that failed before it committed leaves whatever the view shows now.
    return on_content_loading();
}

HRESULT DockWebView::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    CoTaskText source;
    if (FAILED(args->get_Source(source.put()))) {
        refuse("", "the message has no source");
        return S_OK;
    }
    const std::string sender = source.utf8();
    if (!m_page.trusted()) {
        refuse(sender, "the dock view's committed page is not a page of " + std::string(kPageOrigin));
        return S_OK;
    }
    if (!is_page_origin(sender)) {
        refuse(sender, "the sender is not a document of " + std::string(kPageOrigin));
        return S_OK;
    }
    CoTaskText text;
    if (FAILED(args->TryGetWebMessageAsString(text.put()))) {
        refuse(sender, "the message is not text");
        return S_OK;
    }
    const std::string utf8 = text.utf8();
    if (utf8.size() > kMaxBridgeMessageBytes) {
        refuse(sender, "the message is larger than " + std::to_string(kMaxBridgeMessageBytes) + " bytes");
        return S_OK;
    }
    auto message = parse_bridge_message(utf8);
    if (!message) {
        refuse(sender, message.error());
        return S_OK;
    }
    if (!m_dispatcher) {
        refuse(sender, "the command channel is not connected");
        return S_OK;
    }
    auto admission = m_in_flight.try_admit();
    if (!admission) {
        send_reply(message->id, std::unexpected(std::string(kBusyError)));
        return S_OK;
    }
    // The command counts as in flight until its reply has been sent (or the reply is dropped).
    auto reply = [weak = weak_from_this(), queue = &m_queue, id = message->id, admission = std::move(admission)](
                     CommandResult result) mutable {
        queue->post([weak, id, result = std::move(result), admission = std::move(admission)] {
            if (auto self = weak.lock())
                self->send_reply(id, result);
        });
    };
    dispatch_bridge_message(*m_dispatcher, std::move(*message), std::move(reply));
    return S_OK;
}

void DockWebView::refuse(std::string_view source, std::string_view reason)
{
    std::fprintf(stderr, "nimbradock: refused a command message from %s: %.*s\n", address_for_log(source).c_str(),
        static_cast<int>(reason.size()), reason.data());
}

void DockWebView::send_reply(const Json& id, const CommandResult& result)
{
    run_script(reply_script(id, result));
}

} // namespace nimbradock::shell::win32
