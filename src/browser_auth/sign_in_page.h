#pragma once
// The page the browser opens: a card with the Google button, run by the bundled identity SDK.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "browser_auth/firebase_web_config.h"

namespace nimbradock::browser_auth {

// The loopback host name the browser is sent to (RFC 6761), also named in the page's messages.
inline constexpr std::string_view kLoopbackHostName = "localhost";

// The page with the SDK script inlined and the configuration and state inserted as JSON.
std::string build_sign_in_page(const FirebaseWebConfig& config, std::string_view state, std::string_view sdk_script);

// JSON text that can stand inside a <script> element: "<", ">" and "&" are written as \u escapes,
// so no value can close the element or open a comment.
std::string script_safe_json(const nlohmann::ordered_json& value);

} // namespace nimbradock::browser_auth
