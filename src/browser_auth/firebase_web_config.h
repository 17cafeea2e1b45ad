#pragma once
// The identity project's web configuration, passed by the view with each sign-in and handed
// to the page unchanged.

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace nimbradock::browser_auth {

struct FirebaseWebConfig {
    std::string api_key;
    std::string auth_domain;
    std::string project_id;
    std::string storage_bucket;
    std::string messaging_sender_id;
    std::string app_id;
};

// Six required text fields; other keys are ignored. The error names the offending key.
std::expected<FirebaseWebConfig, std::string> decode_firebase_web_config(const nlohmann::json& value);

// apiKey, authDomain, projectId, storageBucket, messagingSenderId, appId, in this order.
nlohmann::ordered_json to_json(const FirebaseWebConfig& config);

} // namespace nimbradock::browser_auth
