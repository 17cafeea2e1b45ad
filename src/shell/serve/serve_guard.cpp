#include "shell/serve/serve_guard.h"

#include "net/constant_time.h"
#include "net/host_check.h"
#include "shell/serve/websocket.h"

namespace nimbradock::shell::serve {
namespace {

std::unexpected<Refusal> refuse(int status, std::string reason)
{
    return std::unexpected(Refusal { .status = status, .reason = std::move(reason) });
}

} // namespace

std::expected<os::io::LoopbackAddress, std::string> serve_listen_address(std::string_view host)
{
    if (host == "127.0.0.1" || host == "localhost")
        return os::io::LoopbackAddress::Ipv4;
    if (host == "::1" || host == "[::1]")
        return os::io::LoopbackAddress::Ipv6;
    return std::unexpected(
        "serve listens on the loopback interface only (127.0.0.1 or ::1), not on \"" + std::string(host) + "\"");
}

std::string page_address(os::io::LoopbackAddress address, std::uint16_t port, std::string_view key)
{
    const std::string_view host = address == os::io::LoopbackAddress::Ipv4 ? "127.0.0.1" : "[::1]";
    return "http://" + std::string(host) + ":" + std::to_string(port) + "/?" + std::string(kKeyField) + "="
        + std::string(key);
}

std::expected<void, Refusal> check_channel_request(
    const net::RequestHead& head, std::uint16_t port, std::string_view key)
{
    if (head.method != "GET")
        return refuse(400, "the channel is opened with GET");
    if (!net::names_own_server(head.values("host"), port))
        return refuse(403, "the Host field does not name this server");
    // Browsers always send the page's origin with a WebSocket handshake; without one, or with
    // another, this is not our page.
    const auto origin = head.single_value("origin");
    if (!origin)
        return refuse(403, "the request carries no single Origin field");
    if (!net::is_own_origin(*origin, port))
        return refuse(403, "the Origin " + *origin + " is not this server's page");
    const auto given_key = net::query_value(head.target, kKeyField);
    if (!given_key || given_key->empty())
        return refuse(403, "the request carries no key");
    if (!net::equal_in_constant_time(*given_key, key))
        return refuse(403, "the request carries a wrong key");
    const auto upgrade = head.single_value("upgrade");
    const auto connection = head.single_value("connection");
    if (!upgrade || !net::has_token(*upgrade, "websocket") || !connection || !net::has_token(*connection, "upgrade"))
        return refuse(400, "the request does not ask for a WebSocket");
    if (head.single_value("sec-websocket-version") != "13")
        return refuse(426, "the WebSocket version is not 13");
    const auto client_key = head.single_value("sec-websocket-key");
    if (!client_key || !is_valid_websocket_key(*client_key))
        return refuse(400, "the Sec-WebSocket-Key field is not 16 bytes in Base64");
    return {};
}

} // namespace nimbradock::shell::serve
