#include "shell/serve/page_server.h"

#include <algorithm>
#include <chrono>

#include "browser_auth/host_check.h"
#include "shell/page_assets.h"
#include "shell/page_origin.h"
#include "shell/serve/http_head.h"
#include "shell/serve/serve_guard.h"
#include "shell/serve/stream_io.h"
#include "shell/serve/websocket.h"

namespace nimbradock::shell::serve {
namespace {

using os::io::AcceptResult;

constexpr auto kAcceptPoll = std::chrono::milliseconds(25);

std::string status_text(int status)
{
    switch (status) {
    case 200:
        return "200 OK";
    case 400:
        return "400 Bad Request";
    case 403:
        return "403 Forbidden";
    case 404:
        return "404 Not Found";
    case 405:
        return "405 Method Not Allowed";
    case 426:
        return "426 Upgrade Required";
    default:
        return "500 Internal Server Error";
    }
}

// An answer that closes the connection. The page's address carries the key, so no answer lets
// the page be framed or tell another site where it came from.
std::string http_answer(int status, std::string_view content_type, std::string_view body, bool with_body = true)
{
    std::string answer = "HTTP/1.1 " + status_text(status) + "\r\nContent-Type: " + std::string(content_type)
        + "\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer"
          "\r\nX-Frame-Options: DENY\r\nContent-Security-Policy: frame-ancestors 'none'\r\n";
    if (status == 426)
        answer += "Sec-WebSocket-Version: 13\r\n";
    answer += "Connection: close\r\n\r\n";
    if (with_body)
        answer.append(body);
    return answer;
}

std::string text_answer(int status, std::string_view text)
{
    return http_answer(status, "text/plain; charset=utf-8", std::string(text) + "\n");
}

SteadyTime send_deadline()
{
    return std::chrono::steady_clock::now() + kSendTime;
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
    for (Worker& worker : m_workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
    m_workers.clear();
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

void PageServer::reap_finished_workers()
{
    std::erase_if(m_workers, [](Worker& worker) {
        if (!worker.done->load())
            return false;
        worker.thread.join();
        return true;
    });
}

void PageServer::listen() noexcept
{
    while (!m_stopping.load()) {
        AcceptResult accepted = m_listener.accept();
        if (accepted.kind == AcceptResult::Kind::Failed) {
            m_log("the listener failed: " + accepted.error);
            return;
        }
        if (accepted.kind == AcceptResult::Kind::NoConnection) {
            std::this_thread::sleep_for(kAcceptPoll);
            continue;
        }
        try {
            reap_finished_workers();
            if (m_workers.size() >= kMaxConnections)
                continue; // closed unanswered: answering could hold the listener

            auto done = std::make_shared<std::atomic<bool>>(false);
            std::thread thread([this, done, stream = std::move(accepted.stream)]() mutable {
                serve(std::move(stream));
                done->store(true);
            });
            m_workers.push_back(Worker { .thread = std::move(thread), .done = std::move(done) });
        } catch (...) {
            // No thread for it: the connection closes unanswered.
        }
    }
}

void PageServer::serve(os::io::TcpStream stream) noexcept
{
    try {
        if (stream.make_non_blocking())
            serve_request(stream);
    } catch (...) {
        // Out of memory in the middle of a request: this connection ends, the server goes on.
    }
}

void PageServer::serve_request(os::io::TcpStream& stream)
{
    auto received = receive_head(stream, std::chrono::steady_clock::now() + kHeadTime, m_stopping);
    if (!received)
        return; // incomplete head: closed without an answer
    const auto head = parse_http_head(received->head);
    if (!head) {
        send_before(stream, text_answer(400, "bad request"), send_deadline());
        return;
    }
    if (head->path() == kChannelPath) {
        if (auto checked = check_channel_request(*head, m_port, m_key); !checked) {
            m_log("refused a channel request: " + checked.error().reason);
            send_before(stream, text_answer(checked.error().status, checked.error().reason), send_deadline());
            return;
        }
        open_channel(stream, *head->single_value("sec-websocket-key"), std::move(received->rest));
        return;
    }
    if (head->method != "GET" && head->method != "HEAD") {
        send_before(stream, text_answer(405, "only GET"), send_deadline());
        return;
    }
    // The page is no secret, but a page of another site whose name resolves here must not read it.
    if (!browser_auth::names_own_server(head->values("host"), m_port)) {
        m_log("refused a request whose Host field does not name this server");
        send_before(stream, text_answer(403, "the Host field does not name this server"), send_deadline());
        return;
    }
    const auto path = asset_path_for(head->path());
    const embed::EmbeddedFile* asset = path ? find_page_asset(*path) : nullptr;
    if (!asset) {
        send_before(stream, text_answer(404, "not found"), send_deadline());
        return;
    }
    send_before(stream, http_answer(200, asset->mime, asset->text(), head->method == "GET"), send_deadline());
}

void PageServer::open_channel(os::io::TcpStream& stream, const std::string& client_key, std::string early_bytes)
{
    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Accept: "
        + websocket_accept_value(client_key) + "\r\n\r\n";
    if (!send_before(stream, answer, send_deadline()))
        return;
    auto connection = std::make_shared<PageConnection>(std::move(stream), std::move(early_bytes));
    {
        std::lock_guard lock(m_channels_mutex);
        m_channels.push_back(connection);
    }
    connection->run(m_on_text, m_stopping);
}

} // namespace nimbradock::shell::serve
