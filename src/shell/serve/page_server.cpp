#include "shell/serve/page_server.h"

#include <chrono>

#include "net/host_check.h"
#include "net/listen_loop.h"
#include "net/response.h"
#include "net/timed_stream.h"
#include "shell/page_assets.h"
#include "shell/page_origin.h"
#include "shell/serve/serve_guard.h"
#include "shell/serve/websocket.h"

namespace nimbradock::shell::serve {
namespace {

using os::io::AcceptResult;

constexpr auto kAcceptPoll = std::chrono::milliseconds(25);

// An answer that closes the connection. The page's address carries the key, so no answer lets
// the page be framed or tell another site where it came from.
std::string http_answer(net::HttpResponse response)
{
    response.headers.insert(response.headers.begin(),
        {
            { "X-Content-Type-Options", "nosniff" },
            { "Referrer-Policy", "no-referrer" },
            { "X-Frame-Options", "DENY" },
            { "Content-Security-Policy", "frame-ancestors 'none'" },
        });
    if (response.status == 426)
        response.headers.emplace_back("Sec-WebSocket-Version", "13");
    return net::serialize_response(response);
}

std::string text_answer(int status, std::string_view text)
{
    return http_answer(net::text_response(status, text));
}

bool send_answer(os::io::TcpStream& stream, std::string_view answer)
{
    return net::send_within(stream, answer, net::Patience { .deadline = std::chrono::steady_clock::now() + kSendTime });
}

} // namespace

std::expected<std::unique_ptr<PageServer>, std::string> PageServer::start(
    os::io::LoopbackAddress address, std::uint16_t port, std::string key, PageConnection::TextHandler on_text, Log log)
{
    auto listener = os::io::TcpListener::bind(address, port);
    if (!listener)
        return std::unexpected("cannot listen on port " + std::to_string(port) + ": " + listener.error());
    auto bound = listener->local_port();
    if (!bound)
        return std::unexpected(bound.error());
    if (!listener->make_non_blocking())
        return std::unexpected(std::string("cannot make the listener non-blocking"));
    std::unique_ptr<PageServer> server(
        new PageServer(std::move(*listener), *bound, std::move(key), std::move(on_text), std::move(log)));
    server->m_listen_thread = std::thread([raw = server.get()] { raw->listen(); });
    return server;
}

PageServer::PageServer(
    os::io::TcpListener listener, std::uint16_t port, std::string key, PageConnection::TextHandler on_text, Log log)
    : m_listener(std::move(listener))
    , m_port(port)
    , m_key(std::move(key))
    , m_on_text(std::move(on_text))
    , m_log(std::move(log))
{
}

PageServer::~PageServer()
{
    stop();
}

void PageServer::stop()
{
    m_stopping = true;
    if (m_listen_thread.joinable())
        m_listen_thread.join();
    m_listener.close();
}

void PageServer::broadcast(std::string_view text)
{
    std::vector<std::shared_ptr<PageConnection>> open;
    {
        std::lock_guard lock(m_channels_mutex);
        std::erase_if(m_channels, [](const auto& channel) { return channel.expired(); });
        for (const auto& channel : m_channels) {
            if (auto connection = channel.lock())
                open.push_back(std::move(connection));
        }
    }
    for (const auto& connection : open)
        connection->send_text(text);
}

void PageServer::listen() noexcept
{
    const net::ListenSettings settings {
        .gate = { .waiting_cap = kMaxWaitingConnections, .head_limit = kMaxHeadBytes, .head_deadline = kHeadTime },
        .slots = kMaxConnections,
        .accept_poll = kAcceptPoll,
    };
    const net::ListenHooks hooks {
        .now = [] { return std::chrono::steady_clock::now(); },
        .should_end = [this] { return m_stopping.load(); },
        .serve = [this](net::ArrivedRequest request) { serve(std::move(request)); },
    };
    try {
        const std::string failure = net::run_listen_loop(m_listener, settings, hooks);
        if (!failure.empty())
            m_log("the listener failed: " + failure);
    } catch (...) {
        // Out of memory while taking a connection: the server stops serving; its requests were
        // joined on the way out.
    }
}

void PageServer::serve(net::ArrivedRequest request) noexcept
{
    try {
        serve_request(request);
    } catch (...) {
        // Out of memory in the middle of a request: this connection ends, the server goes on.
    }
}

void PageServer::serve_request(net::ArrivedRequest& request)
{
    os::io::TcpStream& stream = request.stream;
    const auto head = net::parse_request_head(request.received.head);
    if (!head || !head->well_formed) {
        send_answer(stream, text_answer(400, "bad request"));
        return;
    }
    if (head->path() == kChannelPath) {
        if (auto checked = check_channel_request(*head, m_port, m_key); !checked) {
            m_log("refused a channel request: " + checked.error().reason);
            send_answer(stream, text_answer(checked.error().status, checked.error().reason));
            return;
        }
        open_channel(stream, *head->single_value("sec-websocket-key"), std::move(request.received.rest));
        return;
    }
    if (head->method != "GET" && head->method != "HEAD") {
        send_answer(stream, text_answer(405, "only GET"));
        return;
    }
    // The page is no secret, but a page of another site whose name resolves here must not read it.
    if (!net::names_own_server(head->values("host"), m_port)) {
        m_log("refused a request whose Host field does not name this server");
        send_answer(stream, text_answer(403, "the Host field does not name this server"));
        return;
    }
    const auto path = asset_path_for(head->path());
    const embed::EmbeddedFile* asset = path ? find_page_asset(*path) : nullptr;
    if (!asset) {
        send_answer(stream, text_answer(404, "not found"));
        return;
    }
    send_answer(stream,
        http_answer(net::HttpResponse { .status = 200,
            .content_type = asset->mime,
            .body = std::string(asset->text()),
            .headers = {},
            .with_body = head->method == "GET" }));
}

void PageServer::open_channel(os::io::TcpStream& stream, const std::string& client_key, std::string early_bytes)
{
    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Accept: "
        + websocket_accept_value(client_key) + "\r\n\r\n";
    if (!send_answer(stream, answer))
        return;
    auto connection = std::make_shared<PageConnection>(std::move(stream), std::move(early_bytes));
    {
        std::lock_guard lock(m_channels_mutex);
        m_channels.push_back(connection);
    }
    connection->run(m_on_text, m_stopping);
}

} // namespace nimbradock::shell::serve
