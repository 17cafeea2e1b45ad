#pragma once
// One HTTPS GET, streamed to a receiver: libcurl on Linux, WinHTTP on Windows. Only https
// addresses are fetched, redirects included; the server's certificate is checked against the
// system's trusted roots (or a CA file where the platform takes one).

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace nimbradock::os::io {

struct HttpsRequest {
    std::string url;
    // The whole request, from connecting to the last byte; zero for no limit.
    std::chrono::milliseconds total_timeout { 0 };
    // The longest wait for the connection or the next bytes.
    std::chrono::milliseconds stall_timeout { 30'000 };
    // Linux: a PEM file of the certificate authorities to trust instead of the system's. Windows
    // trusts the user's and the machine's root stores and refuses a CA file.
    std::string ca_file;
};

class HttpsReceiver {
public:
    virtual ~HttpsReceiver() = default;
    // The final response's status and Content-Length (when the server sent one). False ends
    // the transfer.
    virtual bool response(int status, std::optional<std::uint64_t> content_length) = 0;
    // The next bytes of the body. False ends the transfer.
    virtual bool data(std::span<const std::uint8_t> bytes) = 0;
};

struct HttpsFailure {
    enum class Kind {
        TimedOut, // a limit of the request passed
        Cancelled, // the stop token asked for it
        Refused, // the receiver ended the transfer (it knows why)
        Failed, // anything else: name resolution, connection, TLS, certificate, protocol
    };
    Kind kind = Kind::Failed;
    std::string text; // the library's or the system's own text
};

// Blocks until the response has been received, the receiver ended it, a limit passed or
// `stop` was requested.
std::expected<void, HttpsFailure> https_get(const HttpsRequest& request, HttpsReceiver& receiver, std::stop_token stop);

} // namespace nimbradock::os::io
