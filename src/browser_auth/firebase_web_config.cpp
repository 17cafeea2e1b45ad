#include "browser_auth/firebase_web_config.h"

#include <array>
#include <utility>

namespace nimbradock::browser_auth {
namespace {

using Field = std::pair<const char*, std::string FirebaseWebConfig::*>;

constexpr std::array<Field, 6> kFields = { {
    { "apiKey", &FirebaseWebConfig::api_key },
    { "authDomain", &FirebaseWebConfig::auth_domain },
    { "projectId", &FirebaseWebConfig::project_id },
    { "storageBucket", &FirebaseWebConfig::storage_bucket },
    { "messagingSenderId", &FirebaseWebConfig::messaging_sender_id },
    { "appId", &FirebaseWebConfig::app_id },
} };

} // namespace

std::expected<FirebaseWebConfig, std::string> decode_firebase_web_config(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::unexpected(std::string("expected an object"));
    FirebaseWebConfig config;
    for (const auto& [key, member] : kFields) {
        const auto found = value.find(key);
        if (found == value.end())
            return std::unexpected("missing field `" + std::string(key) + "`");
        if (!found->is_string())
            return std::unexpected("field `" + std::string(key) + "` must be a string");
        config.*member = found->get<std::string>();
    }
    return config;
}

nlohmann::ordered_json to_json(const FirebaseWebConfig& config)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, member] : kFields)
        object[key] = config.*member;
    return object;
}

} // namespace nimbradock::browser_auth
