#include "shell/bridge_message.h"

#include "os/io/secure_random.h"
#include "shell/page_origin.h"

namespace nimbradock::shell {

std::expected<BridgeEnvelope, std::string> parse_envelope(std::string_view text)
{
    Json envelope = Json::parse(text, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object())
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
    Json message = Json::parse(text, nullptr, false);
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
    BridgeMessage parsed { .id = *id, .command = command->get<std::string>(), .args = Json::object() };
    auto args = message.find("args");
    if (args != message.end() && !args->is_null()) {
        if (!args->is_object())
            return std::unexpected(std::string("\"args\" is not an object"));
        parsed.args = *args;
    }
    return parsed;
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
