#pragma once
// The page the browser opens: a card with the Google button, run by the bundled identity SDK.
// Its HTML, style and script are files under page/, built into the program.

#include <string>
#include <string_view>

#include "browser_auth/firebase_web_config.h"
#include "browser_auth/page_policy.h"

namespace nimbradock::browser_auth {

// The loopback host name the browser is sent to (RFC 6761), also named in the page's messages.
inline constexpr std::string_view kLoopbackHostName = "localhost";

// A script inlined into the page, with the digest of its text by which the page's policy
// allows it.
struct InlineScript {
    std::string_view text;
    Sha256Digest sha256 {};
};

// One attempt's page and the policy it is served with.
struct SignInPage {
    std::string html;
    std::string content_security_policy;
};

// The page with its style, the SDK and its own script inlined, and the state and the
// configuration (as JSON) in the body's data attributes. The scripts themselves never change
// with the attempt, so their digests are known when the program is built.
SignInPage build_sign_in_page(const FirebaseWebConfig& config, std::string_view state, const InlineScript& sdk_script);

// Text that can stand inside a double-quoted HTML attribute: & < > " ' as character references.
std::string html_attribute_text(std::string_view text);

} // namespace nimbradock::browser_auth
