// The dock view's navigation rules and the page -> native half of the command channel
// (dock_webview.h says who may use it).

#include <cstdio>

#include "os/io/open_url.h"
#include "shell/page_command.h"
#include "shell/page_origin.h"
#include "shell/win32/dock_webview.h"

namespace nimbradock::shell::win32 {

HRESULT DockWebView::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args)
{
    CoTaskText uri;
    if (FAILED(args->get_Uri(uri.put()))) {
        args->put_Cancel(TRUE);
        m_page.load_started();
        return S_OK;
    }
    const std::string address = uri.utf8();
    if (is_page_origin(address)) {
        // Trust follows the committed document: none until this load commits.
        m_page.load_started();
        return S_OK;
    }
    // The dock view stays on its own page; a web address opens in the system browser instead.
    args->put_Cancel(TRUE);
    if (check_openable_url(address)) {
        if (auto opened = os::io::open_url(address); !opened)
            std::fprintf(stderr, "nimbradock: cannot open %s in the browser: %s\n", address_for_log(address).c_str(),
                opened.error().c_str());
    } else {
        std::fprintf(stderr, "nimbradock: the dock view does not navigate to %s\n", address_for_log(address).c_str());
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
    m_page.committed(source.utf8());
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
    auto message = parse_bridge_message(text.utf8());
    if (!message) {
        refuse(sender, message.error());
        return S_OK;
    }
    if (!m_dispatcher || !m_facilities) {
        refuse(sender, "the command channel is not connected");
        return S_OK;
    }
    auto reply = [weak = weak_from_this(), queue = &m_queue, id = message->id](CommandResult result) {
        queue->post([weak, id, result = std::move(result)] {
            if (auto self = weak.lock())
                self->send_reply(id, result);
        });
    };
    run_page_command(*message, *m_dispatcher, *m_facilities, std::move(reply));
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
