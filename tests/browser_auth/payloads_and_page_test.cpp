// The JSON the page and the view exchange with the server, the state value and the page itself.
#include <regex>

#include <gtest/gtest.h>

#include "browser_auth/firebase_web_config.h"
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

TEST(SignInPage, ScriptSafeJsonCannotCloseTheScriptElement)
{
    const nlohmann::ordered_json value = { { "k", "</script><script>alert(1)</script><!-- & \xE2\x80\xA8" } };
    const std::string json = script_safe_json(value);
    EXPECT_EQ(json.find('<'), std::string::npos);
    EXPECT_EQ(json.find('>'), std::string::npos);
    EXPECT_EQ(nlohmann::ordered_json::parse(json), value); // the same value once parsed
}

TEST(SignInPage, InsertsConfigStateAndSdk)
{
    FirebaseWebConfig config = sample_config();
    config.app_id = "</script>";
    const std::string page = build_sign_in_page(config, "0123456789abcdef0123456789abcdef", "/*the sdk*/");

    EXPECT_NE(page.find("<script>/*the sdk*/</script>"), std::string::npos);
    EXPECT_NE(page.find(R"(const firebaseConfig = {"apiKey":"key-1","authDomain":"demo.firebaseapp.com",)"
                        R"("projectId":"demo","storageBucket":"demo.appspot.com","messagingSenderId":"1234",)"
                        R"("appId":"\u003c/script\u003e"};)"),
        std::string::npos);
    EXPECT_NE(page.find(R"(const authState = "0123456789abcdef0123456789abcdef";)"), std::string::npos);
    EXPECT_EQ(page.find("@@"), std::string::npos);
    // Exactly the two script elements of the template: the inserted config closed none.
    std::size_t closings = 0;
    for (std::size_t at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1))
        ++closings;
    EXPECT_EQ(closings, 2u);
    // Nothing is fetched from elsewhere at run time.
    EXPECT_EQ(page.find("https://"), std::string::npos);
    EXPECT_EQ(page.find(" src="), std::string::npos);
}

TEST(SignInPage, CarriesItsElementsAndTexts)
{
    const std::string page = build_sign_in_page(sample_config(), "s", "");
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
