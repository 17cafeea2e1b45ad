#pragma once
// The JSON bodies the sign-in page posts back, and the result handed to the view.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace nimbradock::browser_auth {

// Body of POST /callback. Token and profile fields are null when missing; an empty token
// counts as missing too.
struct CallbackPayload {
    std::string state;
    std::optional<std::string> id_token;
    std::optional<std::string> access_token;
    std::optional<std::string> email;
    std::optional<std::string> display_name;
};

// Body of POST /cancel.
struct CancelPayload {
    std::string state;
};

// What a server hands to the waiter: the accepted payload, or an error text ("cancelled").
using SignInMessage = std::variant<CallbackPayload, std::string>;

inline constexpr std::string_view kCancelledText = "cancelled";

// Nothing when the body is not JSON or does not have the payload's shape.
std::optional<CallbackPayload> decode_callback_payload(std::string_view body);
std::optional<CancelPayload> decode_cancel_payload(std::string_view body);

// The sign-in result: idToken, accessToken, email, displayName, in this order. The state stays here.
nlohmann::ordered_json sign_in_result(const CallbackPayload& payload);

} // namespace nimbradock::browser_auth
