// The JSON the page and the view exchange with the server, the state value, the session
// cookie, and the page itself with its policy.
#include <regex>

#include <gtest/gtest.h>

#include "browser_auth/firebase_web_config.h"
#include "browser_auth/page_policy.h"
#include "browser_auth/sdk_bundle.h"
#include "browser_auth/session_cookie.h"
#include "browser_auth/sign_in_page.h"
#include "browser_auth/sign_in_payloads.h"
#include "browser_auth/state_value.h"

namespace nimbradock::browser_auth {
namespace {

FirebaseWebConfig sample_config()
{
    return { "key-1", "demo.firebaseapp.com", "demo", "demo.appspot.com", "1234", "1:1234:web:abcd" };
}

TEST(CallbackPayload, DecodesTextsAndNulls)
{
    const auto payload
        = decode_callback_payload(R"({"state":"s1","idToken":null,"accessToken":"at","email":"a@b.c","extra":[1,2]})");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->state, "s1");
    EXPECT_FALSE(payload->id_token);
    EXPECT_EQ(payload->access_token, "at");
    EXPECT_EQ(payload->email, "a@b.c");
    EXPECT_FALSE(payload->display_name); // missing key reads as null
}

TEST(CallbackPayload, EmptyTokensCountAsMissing)
{
    const auto payload = decode_callback_payload(R"({"state":"s1","idToken":"","accessToken":"","email":""})");
    ASSERT_TRUE(payload);
    EXPECT_FALSE(payload->id_token);
    EXPECT_FALSE(payload->access_token);
    EXPECT_EQ(payload->email, ""); // only the tokens: the profile is passed on as it came
    EXPECT_EQ(decode_callback_payload(R"({"state":"s1","idToken":" "})")->id_token, " ");
}

TEST(CallbackPayload, RejectsWhatIsNotThePayloadShape)
{
    const char* bodies[] = {
        "",
        "not json",
        R"(["state","s1"])",
        R"({"idToken":"t"})",
        R"({"state":7,"idToken":"t"})",
        R"({"state":"s1","idToken":42})",
        R"({"state":"s1","email":{"a":1}})",
        R"({"state":"s1","idToken":"t"} trailing)",
    };
    for (const char* body : bodies)
        EXPECT_FALSE(decode_callback_payload(body)) << body;
}

TEST(CancelPayload, NeedsATextState)
{
    EXPECT_EQ(decode_cancel_payload(R"({"state":"abc","other":1})")->state, "abc");
    EXPECT_FALSE(decode_cancel_payload(R"({"state":null})"));
    EXPECT_FALSE(decode_cancel_payload("{}"));
}

TEST(SignInResult, KeysInOrderWithoutTheState)
{
    const CallbackPayload payload { "secret-state", std::nullopt, "at", "a@b.c", std::nullopt };
    EXPECT_EQ(
        sign_in_result(payload).dump(), R"({"idToken":null,"accessToken":"at","email":"a@b.c","displayName":null})");
}

TEST(FirebaseWebConfigDecoding, SixRequiredTexts)
{
    nlohmann::json value = { { "apiKey", "k" }, { "authDomain", "d" }, { "projectId", "p" }, { "storageBucket", "b" },
        { "messagingSenderId", "m" }, { "appId", "a" }, { "measurementId", "ignored" } };
    const auto config = decode_firebase_web_config(value);
    ASSERT_TRUE(config);
    EXPECT_EQ(to_json(*config).dump(),
        R"({"apiKey":"k","authDomain":"d","projectId":"p","storageBucket":"b","messagingSenderId":"m","appId":"a"})");

    value.erase("storageBucket");
    EXPECT_EQ(decode_firebase_web_config(value).error(), "missing field `storageBucket`");
    value["storageBucket"] = 5;
    EXPECT_EQ(decode_firebase_web_config(value).error(), "field `storageBucket` must be a string");
    EXPECT_FALSE(decode_firebase_web_config(nlohmann::json::array()));
}

TEST(StateValue, ThirtyTwoLowerCaseHexDigitsThatDiffer)
{
    const auto first = make_state_value();
    const auto second = make_state_value();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    const std::regex shape("^[0-9a-f]{32}$");
    EXPECT_TRUE(std::regex_match(*first, shape)) << *first;
    EXPECT_TRUE(std::regex_match(*second, shape)) << *second;
    EXPECT_NE(*first, *second);
}

TEST(StateValue, FormatsEveryByteAsTwoDigits)
{
    std::array<std::byte, kStateBytes> bytes {};
    bytes[0] = std::byte { 0x0A };
    bytes[15] = std::byte { 0xF0 };
    EXPECT_EQ(format_state_value(bytes), "0a0000000000000000000000000000f0");
}

TEST(SessionCookie, HandedOutOnceThenRequiredInTheCookieHeader)
{
    const std::string value = "00112233445566778899aabbccddeeff";
    SessionCookie session(value);
    const std::vector<std::string> carrying = { "nimbradock_sign_in=" + value };
    EXPECT_FALSE(session.carried_by(carrying)) << "not handed out yet";
    EXPECT_TRUE(session.hand_out());
    EXPECT_FALSE(session.hand_out()) << "only the first page load gets it";

    struct Case {
        const char* name;
        std::vector<std::string> headers;
        bool carried;
    };
    const Case cases[] = {
        { "the cookie alone", carrying, true },
        { "among others", { "a=1; nimbradock_sign_in=" + value + "; b=2" }, true },
        { "in a second header", { "a=1", "nimbradock_sign_in=" + value }, true },
        { "spaces around", { "  nimbradock_sign_in = " + value + " ;" }, true },
        { "a stale one beside it", { "nimbradock_sign_in=0; nimbradock_sign_in=" + value }, true },
        { "no Cookie header", {}, false },
        { "empty header", { "" }, false },
        { "another value", { "nimbradock_sign_in=00112233445566778899aabbccddeefe" }, false },
        { "empty value", { "nimbradock_sign_in=" }, false },
        { "the value under another name", { "other=" + value }, false },
        { "a longer name", { "xnimbradock_sign_in=" + value }, false },
        { "name letter case", { "NIMBRADOCK_SIGN_IN=" + value }, false },
        { "the value with more after it", { "nimbradock_sign_in=" + value + "0" }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(session.carried_by(c.headers), c.carried) << c.name;

    EXPECT_EQ(session.set_cookie_header(),
        "nimbradock_sign_in=" + value + "; Path=/; Max-Age=300; HttpOnly; SameSite=Strict");
}

TEST(PagePolicy, InlineScriptsByHashAndTheProvidersHosts)
{
    Sha256Digest first {};
    Sha256Digest second {};
    second.fill(0xFF);
    const std::array<Sha256Digest, 2> scripts = { first, second };
    EXPECT_EQ(content_security_policy(scripts, "demo.firebaseapp.com"),
        "script-src 'sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=' "
        "'sha256-//////////////////////////////////////////8=' https://apis.google.com; "
        "connect-src 'self' https://identitytoolkit.googleapis.com https://securetoken.googleapis.com; "
        "frame-src https://demo.firebaseapp.com; object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
}

TEST(PagePolicy, AnAuthDomainThatIsNoPlainHostNameFramesNothing)
{
    const char* domains[] = {
        "",
        "demo.firebaseapp.com; script-src *",
        "demo.firebaseapp.com 'unsafe-inline'",
        "demo.firebaseapp.com,https://evil.example",
        "https://demo.firebaseapp.com",
        "demo.firebaseapp.com/path",
        "demo.firebaseapp.com:443",
        "*.firebaseapp.com",
        ".firebaseapp.com",
        "demo..firebaseapp.com",
        "demo.firebaseapp.com.",
        "demo.firebaseapp.com\r\nSet-Cookie: x=1",
        "b\xC3\xBC"
        "cher.example",
    };
    for (const char* domain : domains) {
        const std::string policy = content_security_policy({}, domain);
        EXPECT_NE(policy.find("; frame-src 'none'; "), std::string::npos) << domain;
    }
    EXPECT_TRUE(is_plain_host_name("sign-in.example-project.web.app"));
    EXPECT_TRUE(is_plain_host_name(std::string(63, 'a') + ".example"));
    EXPECT_FALSE(is_plain_host_name(std::string(64, 'a') + ".example"));
    EXPECT_FALSE(is_plain_host_name(std::string(250, 'a') + ".com"));
}

TEST(SignInPage, AttributeTextCannotLeaveItsAttribute)
{
    const std::string text = R"("><script>alert('x')</script>&amp; <!--)";
    const std::string safe = html_attribute_text(text);
    for (const char c : { '"', '\'', '<', '>' })
        EXPECT_EQ(safe.find(c), std::string::npos) << c;
    EXPECT_EQ(safe, "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;amp; &lt;!--");
}

TEST(SignInPage, InsertsConfigStateAndSdk)
{
    FirebaseWebConfig config = sample_config();
    config.app_id = "\"></body><script>";
    const SignInPage page = build_sign_in_page(config, "0123456789abcdef0123456789abcdef", { "/*the sdk*/", {} });

    EXPECT_NE(page.html.find("<script>/*the sdk*/</script>"), std::string::npos);
    EXPECT_NE(
        page.html.find(
            R"(data-config="{&quot;apiKey&quot;:&quot;key-1&quot;,)"
            R"(&quot;authDomain&quot;:&quot;demo.firebaseapp.com&quot;,&quot;projectId&quot;:&quot;demo&quot;,)"
            R"(&quot;storageBucket&quot;:&quot;demo.appspot.com&quot;,&quot;messagingSenderId&quot;:&quot;1234&quot;,)"
            R"(&quot;appId&quot;:&quot;\&quot;&gt;&lt;/body&gt;&lt;script&gt;&quot;}")"),
        std::string::npos);
    EXPECT_NE(page.html.find(R"(data-state="0123456789abcdef0123456789abcdef")"), std::string::npos);
    EXPECT_NE(page.html.find("<style>* { box-sizing: border-box; }"), std::string::npos);
    EXPECT_EQ(page.html.find("@@"), std::string::npos);
    // Exactly the two script elements of the template: the inserted config opened and closed none.
    std::size_t openings = 0;
    for (std::size_t at = page.html.find("<script"); at != std::string::npos; at = page.html.find("<script", at + 1))
        ++openings;
    std::size_t closings = 0;
    for (std::size_t at = page.html.find("</script>"); at != std::string::npos;
         at = page.html.find("</script>", at + 1))
        ++closings;
    EXPECT_EQ(openings, 2u);
    EXPECT_EQ(closings, 2u);
    // The page names no other address: the SDK reaches the provider only once the sign-in starts.
    EXPECT_EQ(page.html.find("https://"), std::string::npos);
    EXPECT_EQ(page.html.find(" src="), std::string::npos);
    EXPECT_NE(page.content_security_policy.find("frame-src https://demo.firebaseapp.com;"), std::string::npos);
}

// The policy allows the inline scripts by digests taken when the program is built, so the
// scripts must be the same bytes for every attempt, and bytes the browser hashes as they are.
TEST(SignInPage, ItsScriptsAreTheSameForEveryAttempt)
{
    const auto module_script = [](const std::string& html) {
        const std::string open = "<script type=\"module\">";
        const std::size_t begin = html.find(open) + open.size();
        return html.substr(begin, html.find("</script>", begin) - begin);
    };
    FirebaseWebConfig other = sample_config();
    other.api_key = "another-key";
    const InlineScript sdk = embedded_sdk_script();
    const SignInPage first = build_sign_in_page(sample_config(), "0123456789abcdef0123456789abcdef", sdk);
    const SignInPage second = build_sign_in_page(other, "fedcba9876543210fedcba9876543210", sdk);

    const std::string script = module_script(first.html);
    EXPECT_EQ(script, module_script(second.html));
    EXPECT_NE(script.find("document.body.dataset"), std::string::npos);
    EXPECT_EQ(first.content_security_policy, second.content_security_policy);
    EXPECT_NE(first.html.find("<script>" + std::string(sdk.text) + "</script>"), std::string::npos);
    EXPECT_NE(sdk.text.find("nimbradockAuthSdk"), std::string::npos);
    for (const std::string_view text : { std::string_view(script), sdk.text }) {
        EXPECT_EQ(text.find('\r'), std::string_view::npos);
        EXPECT_EQ(text.find('\0'), std::string_view::npos);
    }
}

TEST(SignInPage, CarriesItsElementsAndTexts)
{
    const std::string page = build_sign_in_page(sample_config(), "s", {}).html;
    const char* expected[] = {
        "<html lang=\"vi\">",
        "<title>Đăng nhập Google · NimbraDock</title>",
        "NimbraDock · Firebase Auth",
        "Đăng nhập bằng Google",
        "Chọn tài khoản Google đã đăng nhập sẵn trên trình duyệt của bạn để xác thực\ncho NimbraDock.",
        "id=\"loginBtn\"",
        "<span id=\"btnLabel\">Tiếp tục với Google</span>",
        "id=\"statusBox\" hidden",
        "id=\"cancelBtn\" type=\"button\">Huỷ đăng nhập</button>",
        "#4285F4",
        "#34A853",
        "#FBBC05",
        "#EA4335",
        "<script type=\"module\">",
        "prompt: \"select_account\"",
        "\"Đang xác thực với Google...\"",
        "\"Vui lòng chọn tài khoản Google trong cửa sổ vừa mở...\"",
        "\"Không nhận được Google token từ Firebase.\"",
        "\"Không gửi được kết quả về NimbraDock.\"",
        "\"Đăng nhập thành công\"",
        "\"Đăng nhập thành công! Bạn có thể đóng tab này và quay lại NimbraDock.\"",
        "\"Bạn đã đóng cửa sổ chọn tài khoản Google. Hãy bấm lại nếu muốn tiếp tục.\"",
        "\"Trình duyệt đã chặn popup. Vui lòng cho phép popup cho localhost rồi thử lại.\"",
        "\"Đăng nhập Google chưa được bật trong Firebase Console (Authentication > Sign-in method).\"",
        "'Domain \"localhost\" chưa được phép trong Firebase Console (Authentication > Settings > Authorized "
        "domains).'",
        "\"Lỗi kết nối mạng tới Firebase. Vui lòng kiểm tra internet.\"",
        "\"Đăng nhập thất bại. Vui lòng thử lại.\"",
        "\"Đã huỷ đăng nhập. Bạn có thể đóng tab này.\"",
        "window.close(), 900",
        "window.close(), 400",
    };
    for (const char* text : expected)
        EXPECT_NE(page.find(text), std::string::npos) << text;
}

} // namespace
} // namespace nimbradock::browser_auth
