#include "browser_auth/sign_in_page.h"

#include <algorithm>
#include <array>

#include "embed/sign_in_page.h"

namespace nimbradock::browser_auth {
namespace {

// The template names its inserts in this order.
constexpr std::string_view kStyleMark = "@@STYLE@@";
constexpr std::string_view kStateMark = "@@AUTH_STATE@@";
constexpr std::string_view kConfigMark = "@@FIREBASE_CONFIG@@";
constexpr std::string_view kSdkMark = "@@SDK_SCRIPT@@";
constexpr std::string_view kScriptMark = "@@PAGE_SCRIPT@@";

const embed::EmbeddedFile& page_file(std::string_view path)
{
    const auto files = embed::sign_in_page();
    const auto found = std::ranges::find(files, path, &embed::EmbeddedFile::path);
    // The build embeds exactly these files; a missing one is a broken build, not a run-time case.
    if (found == files.end())
        std::abort();
    return *found;
}

} // namespace

std::string html_attribute_text(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            safe.append("&amp;");
            break;
        case '<':
            safe.append("&lt;");
            break;
        case '>':
            safe.append("&gt;");
            break;
        case '"':
            safe.append("&quot;");
            break;
        case '\'':
            safe.append("&#39;");
            break;
        default:
            safe.push_back(c);
        }
    }
    return safe;
}

SignInPage build_sign_in_page(const FirebaseWebConfig& config, std::string_view state, const InlineScript& sdk_script)
{
    const embed::EmbeddedFile& html = page_file("sign_in.html");
    const embed::EmbeddedFile& style = page_file("sign_in.css");
    const embed::EmbeddedFile& script = page_file("sign_in.js");
    const std::string config_json
        = to_json(config).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    const std::array<std::pair<std::string_view, std::string>, 5> inserts = { {
        { kStyleMark, std::string(style.text()) },
        { kStateMark, html_attribute_text(state) },
        { kConfigMark, html_attribute_text(config_json) },
        { kSdkMark, std::string(sdk_script.text) },
        { kScriptMark, std::string(script.text()) },
    } };
    SignInPage page;
    page.html.reserve(html.size + style.size + sdk_script.text.size() + script.size + 1024);
    std::string_view rest = html.text();
    for (const auto& [mark, text] : inserts) {
        const std::size_t at = rest.find(mark);
        if (at == std::string_view::npos)
            continue;
        page.html.append(rest.substr(0, at)).append(text);
        rest.remove_prefix(at + mark.size());
    }
    page.html.append(rest);

    const std::array<Sha256Digest, 2> scripts = { sdk_script.sha256, script.sha256 };
    page.content_security_policy = content_security_policy(scripts, config.auth_domain);
    return page;
}

} // namespace nimbradock::browser_auth
