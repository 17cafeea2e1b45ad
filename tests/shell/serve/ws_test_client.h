#pragma once
// A WebSocket client for the tests: masked frames as a browser sends them, and a blocking reader
// of the server's answers over a real loopback connection.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/io/socket.h"

namespace nimbradock::shell::serve::testing {

// One client frame: the opcode, FIN unless `fin` is false, the payload masked.
std::string client_frame(std::uint8_t opcode, std::string_view payload, bool fin = true);

// The head of a channel request; `extra` lines (each ending in \r\n) go after the usual fields.
std::string channel_request(
    std::uint16_t port, std::string_view target, std::string_view origin, std::string_view extra = {});

struct ServerFrame {
    std::uint8_t opcode = 0;
    std::string payload;
};

class TestClient {
public:
    // Connects to 127.0.0.1:`port`; fails the test on error.
    explicit TestClient(std::uint16_t port);

    void send(std::string_view bytes);
    // The answer's head up to its empty line, or nothing when the connection ends first.
    std::optional<std::string> read_head();
    // Everything until the server closes the connection.
    std::string read_to_end();
    // The next frame of the server, or nothing when the connection ends or nothing comes in time.
    std::optional<ServerFrame> read_frame();

private:
    bool fill(std::size_t wanted);

    os::io::TcpStream m_stream;
    std::string m_buffer;
};

} // namespace nimbradock::shell::serve::testing
