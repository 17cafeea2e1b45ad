#pragma once
// The page <-> native message formats of the command channel.
//   page -> native: the text of {"id": <integer>, "cmd": <name>, "args": <object>}, carried by
//                   the bridge in an envelope: {"key": <the dock page's key>, "message": <text>},
//                   or {"hello": true} when a bridge starts and asks for the key
//   native -> page: in a webview, a script calling window.__nimbradock.resolve(id, ok, payload)
//                   or window.__nimbradock.emit(event, payload); over a socket (serve), the same
//                   calls as JSON texts: {"resolve": [id, ok, payload]} or {"emit": [event, payload]}

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "channel/dispatcher.h"

namespace nimbradock::shell {

struct BridgeHello { };
struct KeyedMessage {
    std::string key;
    std::string message;
};
using BridgeEnvelope = std::variant<BridgeHello, KeyedMessage>;

std::expected<BridgeEnvelope, std::string> parse_envelope(std::string_view text);

// A fresh key: 32 hex digits from the system's secure random source, or its error text.
std::expected<std::string, std::string> make_bridge_key();

struct BridgeMessage {
    Json id; // an integer, echoed back as it came
    std::string command;
    Json args; // an object; a missing or null "args" reads as {}
    // Why the message is answered with an error without running: its arguments nest deeper than
    // any command takes (they are then left out).
    std::optional<std::string> refused;
};

// Messages, envelopes and their arguments nest at most this deep.
inline constexpr int kMaxMessageDepth = 64;

// The largest message a shell takes from the page, envelope included; bigger ones are refused.
inline constexpr std::size_t kMaxBridgeMessageBytes = std::size_t { 1 } << 20;

// Commands a webview shell runs at once for its page; past them it answers kBusyError, which the
// page recognises and sends the command again once its earlier commands are answered.
inline constexpr std::size_t kMaxCommandsInFlight = 64;
inline constexpr std::string_view kBusyError = "busy: too many commands in flight";

// The reason is for the refusal line on standard error. A message whose id and command read but
// whose arguments nest too deep comes back with `refused` set, so that it can be answered.
std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view text);

// What every shell does with a message it accepted: the refusal as the answer, or the command
// through the dispatcher with the arguments moved along. Main thread.
void dispatch_bridge_message(Dispatcher& dispatcher, BridgeMessage message, Dispatcher::Reply reply);

// A JavaScript expression for `value`: JSON with every non-ASCII character escaped, so U+2028
// and U+2029 (line ends in JavaScript, not in JSON) cannot break the script. Invalid UTF-8 in
// strings becomes U+FFFD.
std::string js_literal(const Json& value);

std::string reply_script(const Json& id, const CommandResult& result);
std::string event_script(std::string_view event, const Json& payload);

Json reply_message(const Json& id, const CommandResult& result);
Json event_message(std::string_view event, const Json& payload);

} // namespace nimbradock::shell
