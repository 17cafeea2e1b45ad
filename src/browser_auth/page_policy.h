#pragma once
// The Content-Security-Policy of the sign-in page: its own inline scripts by hash, and the
// identity provider's hosts that a Google sign-in with a popup reaches from the page.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nimbradock::browser_auth {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SDK loads the provider's script loader from here when the sign-in starts, and that
// loader fetches its modules from the same host.
inline constexpr std::string_view kProviderScriptOrigin = "https://apis.google.com";
// The SDK's API calls: signing in with the provider's answer, and refreshing tokens.
inline constexpr std::array<std::string_view, 2> kProviderApiOrigins
    = { "https://identitytoolkit.googleapis.com", "https://securetoken.googleapis.com" };

// script-src: the given inline scripts and the provider's script host; connect-src: this
// server and the provider's API; frame-src: the project's auth domain, whose page the SDK
// embeds to hear back from the popup (nothing when the domain is not a plain host name, so no
// configuration value can add a directive); no plugins, no <base>, and no framing of the page.
std::string content_security_policy(std::span<const Sha256Digest> inline_scripts, std::string_view auth_domain);

// Letters, digits, hyphens and dots in labels of 1 to 63 characters, at most 253 in all.
bool is_plain_host_name(std::string_view name) noexcept;

} // namespace nimbradock::browser_auth
