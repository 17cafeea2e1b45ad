#include "browser_auth/sign_in_payloads.h"

#include "text/json_depth.h"

namespace nimbradock::browser_auth {
namespace {

// A parsed JSON object, or nothing. Parsing never throws: a bad body, or one nested deeper than
// any payload, is an ordinary answer.
std::optional<nlohmann::json> parse_object(std::string_view body)
{
    auto [value, too_deep] = text::parse_depth_capped<nlohmann::json>(body);
    if (too_deep || value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

std::optional<std::string> required_text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// A text-or-null field: outer nothing when the field has another type, inner nothing for null.
std::optional<std::optional<std::string>> nullable_text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<std::string> {};
    if (!found->is_string())
        return std::nullopt;
    return std::optional<std::string>(found->get<std::string>());
}

// A token is either a text with something in it, or absent.
std::optional<std::string> token(std::optional<std::string> text)
{
    if (text && text->empty())
        return std::nullopt;
    return text;
}

nlohmann::ordered_json text_or_null(const std::optional<std::string>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace

std::optional<CallbackPayload> decode_callback_payload(std::string_view body)
{
    const auto object = parse_object(body);
    if (!object)
        return std::nullopt;
    auto state = required_text(*object, "state");
    auto id_token = nullable_text(*object, "idToken");
    auto access_token = nullable_text(*object, "accessToken");
    auto email = nullable_text(*object, "email");
    auto display_name = nullable_text(*object, "displayName");
    if (!state || !id_token || !access_token || !email || !display_name)
        return std::nullopt;
    return CallbackPayload { std::move(*state), token(std::move(*id_token)), token(std::move(*access_token)),
        std::move(*email), std::move(*display_name) };
}

std::optional<CancelPayload> decode_cancel_payload(std::string_view body)
{
    const auto object = parse_object(body);
    if (!object)
        return std::nullopt;
    auto state = required_text(*object, "state");
    if (!state)
        return std::nullopt;
    return CancelPayload { std::move(*state) };
}

nlohmann::ordered_json sign_in_result(const CallbackPayload& payload)
{
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["idToken"] = text_or_null(payload.id_token);
    result["accessToken"] = text_or_null(payload.access_token);
    result["email"] = text_or_null(payload.email);
    result["displayName"] = text_or_null(payload.display_name);
    return result;
}

} // namespace nimbradock::browser_auth
