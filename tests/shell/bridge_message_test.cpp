#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shell/bridge_message.h"

namespace nimbradock::shell {
namespace {

TEST(BridgeMessage, WellFormedMessagesDecode)
{
    auto message = parse_bridge_message(R"({"id": 7, "cmd": "get_windows", "args": {"includeThumbnails": true}})");
    ASSERT_TRUE(message) << message.error();
    EXPECT_EQ(message->id, Json(7));
    EXPECT_EQ(message->command, "get_windows");
    EXPECT_EQ(message->args, Json({ { "includeThumbnails", true } }));

    for (const char* no_args :
        { R"({"id": 1, "cmd": "close_manager"})", R"({"id": 1, "cmd": "close_manager", "args": null})" }) {
        auto decoded = parse_bridge_message(no_args);
        ASSERT_TRUE(decoded) << no_args;
        EXPECT_EQ(decoded->args, Json::object()) << no_args;
    }
}

TEST(BridgeMessage, MalformedMessagesAreRefusedWithAReason)
{
    const char* cases[] = {
        "",
        "not json",
        "[1, 2]",
        R"({"cmd": "get_windows"})",
        R"({"id": 1.5, "cmd": "get_windows"})",
        R"({"id": "1", "cmd": "get_windows"})",
        R"({"id": 1})",
        R"({"id": 1, "cmd": ""})",
        R"({"id": 1, "cmd": 5})",
        R"({"id": 1, "cmd": "get_windows", "args": [true]})",
        "{\"id\": 1, \"cmd\": \"get_windows\", \"args\": {\"x\": \"\xff\"}}",
    };
    for (const char* text : cases) {
        auto message = parse_bridge_message(text);
        ASSERT_FALSE(message) << text;
        EXPECT_FALSE(message.error().empty());
    }
}

// {"id": 9, "cmd": "shell:desktop_kind", "args": {"a": [[...]]}} with `arrays` arrays inside "a":
// the message and its arguments are two levels, so 62 arrays make 64.
std::string nested_message(int arrays)
{
    return R"({"id": 9, "cmd": "shell:desktop_kind", "args": {"a": )"
        + std::string(static_cast<std::size_t>(arrays), '[') + std::string(static_cast<std::size_t>(arrays), ']')
        + "}}";
}

TEST(BridgeMessage, NestingIsCappedAtParseTimeAndTheMessageStillAnswerable)
{
    struct Case {
        int arrays;
        bool refused;
    };
    for (const Case c : { Case { 62, false }, Case { 63, true }, Case { 48000, true } }) {
        auto message = parse_bridge_message(nested_message(c.arrays));
        ASSERT_TRUE(message) << c.arrays << ": " << message.error();
        EXPECT_EQ(message->id, Json(9)) << c.arrays;
        const std::optional<std::string> refusal
            = c.refused ? std::optional<std::string>("the message nests deeper than 64 levels") : std::nullopt;
        EXPECT_EQ(message->refused, refusal) << c.arrays;
    }
    const std::string deep_envelope
        = R"({"key": "k", "message": "x", "extra": )" + std::string(48000, '[') + std::string(48000, ']') + "}";
    EXPECT_FALSE(parse_envelope(deep_envelope));
}

TEST(BridgeMessage, ARefusedMessageIsAnsweredWithoutRunning)
{
    Executor executor;
    Dispatcher dispatcher(executor);
    bool ran = false;
    dispatcher.bind("shell:desktop_kind", [&ran](const Args&) -> CommandResult {
        ran = true;
        return Json("sim");
    });
    std::optional<CommandResult> answer;
    auto message = parse_bridge_message(nested_message(63));
    ASSERT_TRUE(message);
    dispatch_bridge_message(dispatcher, std::move(*message), [&answer](CommandResult result) { answer = result; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, CommandResult(std::unexpected(std::string("the message nests deeper than 64 levels"))));
    EXPECT_FALSE(ran);

    message = parse_bridge_message(nested_message(62));
    ASSERT_TRUE(message);
    dispatch_bridge_message(dispatcher, std::move(*message), [&answer](CommandResult result) { answer = result; });
    EXPECT_EQ(*answer, CommandResult(Json("sim")));
    EXPECT_TRUE(ran);
}

TEST(BridgeMessage, EnvelopesAreAHelloOrAKeyedMessage)
{
    auto hello = parse_envelope(R"({"hello": true})");
    ASSERT_TRUE(hello);
    EXPECT_TRUE(std::holds_alternative<BridgeHello>(*hello));

    auto keyed = parse_envelope(R"({"key": "k1", "message": "{\"id\": 1}"})");
    ASSERT_TRUE(keyed);
    ASSERT_TRUE(std::holds_alternative<KeyedMessage>(*keyed));
    EXPECT_EQ(std::get<KeyedMessage>(*keyed).key, "k1");
    EXPECT_EQ(std::get<KeyedMessage>(*keyed).message, R"({"id": 1})");

    // A bridge that has no key yet sends nothing; anything else without a text key is refused.
    for (const char* refused : { R"({"key": null, "message": "{}"})", R"({"message": "{}"})", R"({"key": "k1"})",
             R"({"key": "k1", "message": {"id": 1}})", R"({"hello": false})", R"({"hello": true, "key": "k1"})",
             R"({"id": 1, "cmd": "get_windows"})", "hello", "[]" })
        EXPECT_FALSE(parse_envelope(refused)) << refused;
}

TEST(BridgeMessage, KeysAreLongAndFresh)
{
    const auto first = make_bridge_key();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->size(), 32u);
    EXPECT_TRUE(std::ranges::all_of(*first, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }));
    EXPECT_NE(*first, make_bridge_key().value_or(""));
}

bool ascii_only(const std::string& text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(BridgeMessage, ScriptsCarryPayloadsAsPlainAsciiLiterals)
{
    // U+2028 and U+2029 end a line in JavaScript; a raw one inside a string literal breaks the script.
    const Json payload = { { "title", "a\u2028b\u2029c \"quoted\" </script> é" } };
    const std::string reply = reply_script(Json(12), CommandResult(payload));
    EXPECT_TRUE(ascii_only(reply)) << reply;
    EXPECT_NE(reply.find("\\u2028"), std::string::npos);
    EXPECT_NE(reply.find("resolve(12, true, "), std::string::npos) << reply;

    const std::string error = reply_script(Json(3), CommandResult(std::unexpected(std::string("bad \xff text"))));
    EXPECT_TRUE(ascii_only(error)) << error;
    EXPECT_NE(error.find("resolve(3, false, \"bad \\ufffd text\")"), std::string::npos) << error;

    const std::string event = event_script("os-windows-changed", Json({ { "n", 1 } }));
    EXPECT_NE(event.find("emit(\"os-windows-changed\", {\"n\":1})"), std::string::npos) << event;
}

TEST(BridgeMessage, ScriptsRunOnlyInADocumentOfThePageOrigin)
{
    // The shell posts only to a committed page of ours; the script checks again where it runs.
    const std::string guard = "if (location.origin === \"nimbradock://app\" && window.__nimbradock) ";
    EXPECT_TRUE(reply_script(Json(1), CommandResult(Json(nullptr))).starts_with(guard));
    EXPECT_TRUE(event_script("shortcut-lock-view", Json(nullptr)).starts_with(guard));
}

TEST(BridgeMessage, SocketMessagesCarryTheSameCallsAsJson)
{
    EXPECT_EQ(reply_message(Json(4), CommandResult(Json::array({ 1, 2 }))).dump(), R"({"resolve":[4,true,[1,2]]})");
    EXPECT_EQ(reply_message(Json(5), CommandResult(std::unexpected(std::string("no")))).dump(),
        R"({"resolve":[5,false,"no"]})");
    EXPECT_EQ(
        event_message("os-windows-changed", Json({ { "n", 1 } })).dump(), R"({"emit":["os-windows-changed",{"n":1}]})");
}

} // namespace
} // namespace nimbradock::shell
