#pragma once
// One page's command channel: an open WebSocket. Its own thread reads the page's messages; replies
// and events are sent from any thread, one whole frame at a time, each within kSendTime or the
// connection ends (a page that stops taking bytes cannot hold the threads that answer it).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "os/io/socket.h"
#include "shell/serve/websocket.h"

namespace nimbradock::shell::serve {

// How long one send may take: a frame, an answer.
inline constexpr auto kSendTime = std::chrono::seconds(5);

class PageConnection : public std::enable_shared_from_this<PageConnection> {
public:
    // `stream` is non-blocking and has answered the handshake; `early_bytes` came after its head.
    PageConnection(os::io::TcpStream stream, std::string early_bytes);

    using TextHandler = std::function<void(const std::shared_ptr<PageConnection>& from, std::string text)>;

    // Reads until the page closes the channel, breaks the protocol, a send fails, or `stopping`
    // becomes true (then it says goodbye with 1001); hands each text message to `on_text`.
    void run(const TextHandler& on_text, const std::atomic<bool>& stopping);

    // Any thread. False once the connection has ended or when the page does not take the frame in time.
    bool send_text(std::string_view text);

private:
    bool send_frame(const std::string& frame);
    // Answers a close (or says why we close) and ends the connection.
    void finish(std::uint16_t code);

    os::io::TcpStream m_stream;
    std::string m_early_bytes;
    std::mutex m_send_mutex; // one frame at a time; also guards closing the stream
    std::atomic<bool> m_ended { false };
};

} // namespace nimbradock::shell::serve
