#include "shell/bridge_message.h"

#include "os/io/secure_random.h"
#include "shell/page_origin.h"
#include "text/json_depth.h"

namespace nimbradock::shell {

std::expected<BridgeEnvelope, std::string> parse_envelope(std::string_view text)
{
    auto [envelope, too_deep] = text::parse_depth_capped<Json>(text, kMaxMessageDepth);
    if (too_deep || envelope.is_discarded() || !envelope.is_object())
        return std::unexpected(std::string("not a bridge envelope"));
    if (envelope.size() == 1 && envelope.value("hello", false) == true)
        return BridgeHello {};
    auto key = envelope.find("key");
    auto message = envelope.find("message");
    if (key == envelope.end() || !key->is_string() || message == envelope.end() || !message->is_string())
        return std::unexpected(std::string("not a bridge envelope"));
    return KeyedMessage { .key = key->get<std::string>(), .message = message->get<std::string>() };
}

std::expected<std::string, std::string> make_bridge_key()
{
    constexpr std::size_t kKeyBytes = 16;
    return os::io::secure_random_hex(kKeyBytes);
}

std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view text)
{
    auto [message, too_deep] = text::parse_depth_capped<Json>(text, kMaxMessageDepth);
    if (message.is_discarded())
        return std::unexpected(std::string("not JSON"));
    if (!message.is_object())
        return std::unexpected(std::string("not a JSON object"));
    auto id = message.find("id");
    if (id == message.end() || !(id->is_number_integer() || id->is_number_unsigned()))
        return std::unexpected(std::string("\"id\" is not an integer"));
    auto command = message.find("cmd");
    if (command == message.end() || !command->is_string() || command->get_ref<const std::string&>().empty())
        return std::unexpected(std::string("\"cmd\" is not a command name"));
    BridgeMessage parsed { .id = *id, .command = command->get<std::string>(), .args = Json::object(), .refused = {} };
    if (too_deep) {
        parsed.refused = "the message nests deeper than " + std::to_string(kMaxMessageDepth) + " levels";
        return parsed;
    }
    auto args = message.find("args");
    if (args != message.end() && !args->is_null()) {
        if (!args->is_object())
            return std::unexpected(std::string("\"args\" is not an object"));
        parsed.args = std::move(*args);
    }
    return parsed;
}

void dispatch_bridge_message(Dispatcher& dispatcher, BridgeMessage message, Dispatcher::Reply reply)
{
    if (message.refused) {
        reply(std::unexpected(std::move(*message.refused)));
        return;
    }
    dispatcher.dispatch(message.command, std::move(message.args), std::move(reply));
}

std::string js_literal(const Json& value)
{
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

namespace {

// The shell checks the committed address before it runs a script; the script checks again where
// it runs, so a document that replaced ours in the meantime gets nothing.
std::string own_page_guard()
{
    return "if (location.origin === " + js_literal(Json(std::string(kPageOrigin))) + " && window.__nimbradock) ";
}

} // namespace

std::string reply_script(const Json& id, const CommandResult& result)
{
    std::string script = own_page_guard() + "window.__nimbradock.resolve(" + js_literal(id);
    if (result)
        script += ", true, " + js_literal(*result) + ");";
    else
        script += ", false, " + js_literal(Json(result.error())) + ");";
    return script;
}

std::string event_script(std::string_view event, const Json& payload)
{
    return own_page_guard() + "window.__nimbradock.emit(" + js_literal(Json(std::string(event))) + ", "
        + js_literal(payload) + ");";
}

Json reply_message(const Json& id, const CommandResult& result)
{
    return { { "resolve", Json::array({ id, result.has_value(), result ? *result : Json(result.error()) }) } };
}

Json event_message(std::string_view event, const Json& payload)
{
    return { { "emit", Json::array({ std::string(event), payload }) } };
}

} // namespace nimbradock::shell
