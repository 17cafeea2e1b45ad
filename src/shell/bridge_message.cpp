#include "shell/bridge_message.h"

#include <cstdint>
#include <random>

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

std::string make_bridge_key()
{
    std::random_device source;
    std::string key;
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t word = source();
        for (int shift = 28; shift >= 0; shift -= 4)
            key += kDigits[(word >> shift) & 0xfu];
    }
    return key;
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

std::string reply_script(const Json& id, const CommandResult& result)
{
    std::string script = "window.__nimbradock && window.__nimbradock.resolve(" + js_literal(id);
    if (result)
        script += ", true, " + js_literal(*result) + ");";
    else
        script += ", false, " + js_literal(Json(result.error())) + ");";
    return script;
}

std::string event_script(std::string_view event, const Json& payload)
{
    return "window.__nimbradock && window.__nimbradock.emit(" + js_literal(Json(std::string(event))) + ", "
        + js_literal(payload) + ");";
}

} // namespace nimbradock::shell
