#pragma once
// The loopback HTTP server of `nimbradock serve`: the page's assets (the same ones the webview
// shells serve) for GET, and the command channel as a WebSocket at /channel for the page that
// passes the guard (serve_guard.h). A few requests at a time, each on a thread of its own once its
// head has arrived (net/listen_loop.h).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/head_gate.h"
#include "os/io/socket.h"
#include "shell/serve/page_connection.h"

namespace nimbradock::shell::serve {

// Requests served at once (open channels included), and connections still sending their heads.
inline constexpr std::size_t kMaxConnections = 16;
inline constexpr std::size_t kMaxWaitingConnections = 32;
// A request head, with its empty line, is at most this long; a longer one is answered 431.
inline constexpr std::size_t kMaxHeadBytes = 16384;
// From acceptance to the complete head.
inline constexpr std::chrono::milliseconds kHeadTime { 2000 };

class PageServer {
public:
    using Log = std::function<void(const std::string& line)>;

    // Listens on `address`:`port` (0: the system chooses). `on_text` gets every message of an open
    // channel on that channel's thread; `log` gets one line per refused request.
    static std::expected<std::unique_ptr<PageServer>, std::string> start(os::io::LoopbackAddress address,
        std::uint16_t port, std::string key, PageConnection::TextHandler on_text, Log log);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Sends `text` to every open channel. Any thread.
    void broadcast(std::string_view text);
    // Stops listening, says goodbye to every channel and waits for the connections' threads.
    // Idempotent; the destructor calls it.
    void stop();

private:
    PageServer(os::io::TcpListener listener, std::uint16_t port, std::string key, PageConnection::TextHandler on_text,
        Log log);

    void listen() noexcept;
    void serve(net::ArrivedRequest request) noexcept;
    void serve_request(net::ArrivedRequest& request);
    void open_channel(os::io::TcpStream& stream, const std::string& client_key, std::string early_bytes);

    os::io::TcpListener m_listener;
    std::uint16_t m_port;
    std::string m_key;
    PageConnection::TextHandler m_on_text;
    Log m_log;
    std::atomic<bool> m_stopping { false };
    std::thread m_listen_thread;
    std::mutex m_channels_mutex;
    std::vector<std::weak_ptr<PageConnection>> m_channels;
};

} // namespace nimbradock::shell::serve
