#pragma once
// One page's command channel: an open WebSocket. Its own thread reads the page's messages; replies
// and events are sent from any thread, one whole frame at a time, each within kSendTime or the
// connection ends (a page that stops taking bytes cannot hold the threads that answer it).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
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
// Commands of one page received and not yet answered. At this many the reader stops reading until
// answers go out, so a page that floods the channel is held back by TCP rather than by our memory.
inline constexpr std::size_t kMaxCommandsInFlight = 64;

// Held by one command from the moment the reader hands it on until its answer is sent or dropped:
// when the last copy goes, the connection may read again.
using CommandSlot = std::shared_ptr<void>;

class PageConnection : public std::enable_shared_from_this<PageConnection> {
public:
    // `stream` is non-blocking and has answered the handshake; `early_bytes` came after its head.
    PageConnection(os::io::TcpStream stream, std::string early_bytes);

    using TextHandler
        = std::function<void(const std::shared_ptr<PageConnection>& from, std::string text, CommandSlot slot)>;

    // Reads until the page closes the channel, breaks the protocol, a send fails, or `stopping`
    // becomes true (then it says goodbye with 1001); hands each text message to `on_text` with a
    // slot of its own, and reads nothing while kMaxCommandsInFlight slots are held.
    void run(const TextHandler& on_text, const std::atomic<bool>& stopping);

    // Any thread. False once the connection has ended or when the page does not take the frame in time.
    bool send_text(std::string_view text);

private:
    // Shared with the slots, which may outlive the connection.
    struct InFlight {
        std::mutex mutex;
        std::condition_variable drained;
        std::size_t count = 0;
    };

    CommandSlot take_slot();
    // True once fewer than kMaxCommandsInFlight are held; false after one read slice without room,
    // so the caller looks at the connection's end and the server's stop again.
    bool wait_for_room();
    bool send_frame(const std::string& frame);
    // Answers a close (or says why we close) and ends the connection.
    void finish(std::uint16_t code);

    os::io::TcpStream m_stream;
    std::string m_early_bytes;
    std::mutex m_send_mutex; // one frame at a time; also guards closing the stream
    std::atomic<bool> m_ended { false };
    std::shared_ptr<InFlight> m_in_flight = std::make_shared<InFlight>();
};

} // namespace nimbradock::shell::serve
