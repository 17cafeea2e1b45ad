#include "shell/gtk/page_channel.h"

#include <algorithm>
#include <string>

#include "net/constant_time.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/main_thread.h"
#include "shell/page_origin.h"
#include "shell/web_address.h"

namespace nimbradock::shell::gtk {
namespace {

constexpr const char* kHandlerName = "nimbradock";

// Main world, top frame: the page posts through window.webkit.messageHandlers.nimbradock; here
// that object only turns the message into a DOM event on the top document.
std::string main_world_script()
{
    return R"js((() => {
  'use strict';
  if (window.webkit !== undefined) return;
  const post = (message) => {
    document.dispatchEvent(new CustomEvent(')js"
        + std::string(kBridgeEvent) + R"js(', { detail: String(message) }));
  };
  const handlers = Object.freeze({ nimbradock: Object.freeze({ postMessage: post }) });
  Object.defineProperty(window, 'webkit', { value: Object.freeze({ messageHandlers: handlers }) });
})();)js";
}

// Bridge world, top frame: holds the page's messages until the native side hands this bridge the
// key (which it does only in the dock view), then sends them with the key.
std::string bridge_world_script()
{
    return R"js((() => {
  'use strict';
  if (location.origin !== ')js"
        + std::string(kPageOrigin) + R"js(') return;
  const handler = window.webkit.messageHandlers.nimbradock;
  let key = null;
  const held = [];
  const send = (message) => handler.postMessage(JSON.stringify({ key, message }));
  Object.defineProperty(globalThis, '__nimbradockBridge', { value: Object.freeze({
    unlock(given) {
      if (key !== null || typeof given !== 'string') return;
      key = given;
      held.splice(0).forEach(send);
    },
    state() { return JSON.stringify({ locked: key === null, held: held.length }); },
  }) });
  document.addEventListener(')js"
        + std::string(kBridgeEvent) + R"js(', (event) => {
    if (typeof event.detail !== 'string') return;
    if (key === null) held.push(event.detail);
    else send(event.detail);
  });
  handler.postMessage(JSON.stringify({ hello: true }));
})();)js";
}

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source, const char* world)
{
    const std::string allow = std::string(kPageOrigin) + "/*";
    const gchar* const allow_list[] = { allow.c_str(), nullptr };
    WebKitUserScript* script = world
        ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow_list, nullptr)
        : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

} // namespace

PageChannel::PageChannel(Dispatcher& dispatcher, std::shared_ptr<PageScripts> scripts, std::string key)
    : m_dispatcher(dispatcher)
    , m_scripts(std::move(scripts))
    , m_key(std::move(key))
{
}

PageChannel::~PageChannel()
{
    if (m_manager && m_handler_id)
        g_signal_handler_disconnect(m_manager, m_handler_id);
}

void PageChannel::install(WebKitUserContentManager* manager)
{
    m_manager = manager;
    add_top_frame_script(manager, main_world_script(), nullptr);
    add_top_frame_script(manager, bridge_world_script(), kBridgeWorld);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandlerName, kBridgeWorld);
    m_handler_id
        = g_signal_connect(manager, "script-message-received::nimbradock", G_CALLBACK(on_script_message), this);
}

void PageChannel::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) noexcept
{
    auto* channel = static_cast<PageChannel*>(self);
    try {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) {
            channel->refuse(channel->m_scripts->committed_uri(), "the message is not text");
            return;
        }
        GCharPtr text(jsc_value_to_string(value));
        channel->receive(text ? text.get() : "");
    } catch (const std::exception& error) {
        g_printerr("nimbradock: a command message failed: %s\n", error.what());
    } catch (...) {
        g_printerr("nimbradock: a command message failed\n");
    }
}

void PageChannel::receive(std::string_view text)
{
    const std::string uri = m_scripts->committed_uri();
    if (!m_scripts->trusted()) {
        refuse(uri, "the dock view has not committed to a page of " + std::string(kPageOrigin));
        return;
    }
    if (text.size() > kMaxBridgeMessageBytes) {
        refuse(uri, "the message is larger than " + std::to_string(kMaxBridgeMessageBytes) + " bytes");
        return;
    }
    auto envelope = parse_envelope(text);
    if (!envelope) {
        refuse(uri, envelope.error());
        return;
    }
    if (std::holds_alternative<BridgeHello>(*envelope)) {
        // Whichever view said hello, the key goes to the dock view's bridge only.
        for (ChannelObserver* observer : m_observers)
            observer->bridge_hello();
        m_scripts->post(
            "globalThis.__nimbradockBridge && globalThis.__nimbradockBridge.unlock(" + js_literal(Json(m_key)) + ");",
            kBridgeWorld);
        return;
    }
    receive_command(uri, std::get<KeyedMessage>(*envelope));
}

void PageChannel::receive_command(const std::string& uri, const KeyedMessage& envelope)
{
    if (!net::equal_in_constant_time(envelope.key, m_key)) {
        refuse(uri, "the message does not carry the dock page's key");
        return;
    }
    auto message = parse_bridge_message(envelope.message);
    if (!message) {
        refuse(uri, message.error());
        return;
    }
    auto admission = m_in_flight.try_admit();
    if (!admission) {
        send_reply(message->command, message->id, std::unexpected(std::string(kBusyError)));
        return;
    }
    for (ChannelObserver* observer : m_observers)
        observer->command_accepted(*message);

    // The command counts as in flight until its reply has been sent (or the reply is dropped).
    auto reply = [weak = weak_from_this(), command = message->command, id = message->id,
                     admission = std::move(admission)](CommandResult result) mutable {
        run_on_main_thread([weak, command, id, result = std::move(result), admission = std::move(admission)] {
            if (auto self = weak.lock())
                self->send_reply(command, id, result);
        });
    };
    dispatch_bridge_message(m_dispatcher, std::move(*message), std::move(reply));
}

void PageChannel::refuse(std::string_view uri, std::string_view reason)
{
    const std::string shown = address_for_log(uri);
    g_printerr("nimbradock: refused a command message from %s: %.*s\n", shown.c_str(), static_cast<int>(reason.size()),
        reason.data());
    for (ChannelObserver* observer : m_observers)
        observer->message_refused(uri, reason);
}

void PageChannel::send_reply(const std::string& command, const Json& id, const CommandResult& result)
{
    m_scripts->post(reply_script(id, result));
    for (ChannelObserver* observer : m_observers)
        observer->reply_sent(command, id, result);
}

} // namespace nimbradock::shell::gtk
