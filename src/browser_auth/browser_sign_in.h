#pragma once
// Sign-in through the system browser: a loopback server serves the sign-in page, the page posts
// the Google tokens back, and the command answers them to the view.

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "browser_auth/attempt.h"
#include "browser_auth/firebase_web_config.h"
#include "browser_auth/sign_in_page.h"
#include "os/io/socket.h"

namespace nimbradock::browser_auth {

// Opens an address in the user's default browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual std::expected<void, std::string> open(const std::string& url) = 0;
};

// The desktop's own opener (xdg-open on Linux, the shell on Windows).
class SystemUrlOpener final : public UrlOpener {
public:
    std::expected<void, std::string> open(const std::string& url) override;
};

using ListenerFactory
    = std::function<os::io::SocketResult<os::io::TcpListener>(os::io::LoopbackAddress, std::uint16_t)>;

struct BrowserSignInOptions {
    std::shared_ptr<const AttemptClock> clock = std::make_shared<SteadyAttemptClock>();
    ListenerFactory bind_listener = &os::io::TcpListener::bind;
    InlineScript sdk_script; // the identity SDK inlined into the page
};

// One process's sign-in: at most one attempt runs; a new one cancels the one before.
class BrowserSignIn {
public:
    explicit BrowserSignIn(BrowserSignInOptions options);
    BrowserSignIn(const BrowserSignIn&) = delete;
    BrowserSignIn& operator=(const BrowserSignIn&) = delete;
    // Cancels a running attempt and waits until its servers have ended.
    ~BrowserSignIn();

    // Blocks until the attempt ends (up to the attempt's lifetime), so callers run it on a
    // blocking worker: the sign-in result (idToken, accessToken, email, displayName) or the
    // error text for the view.
    std::expected<nlohmann::ordered_json, std::string> start(const FirebaseWebConfig& config, UrlOpener& opener);
    // Cancels the attempt that last started, if it is still running. Only sets a flag.
    void cancel() noexcept;

private:
    void start_servers(const std::shared_ptr<Attempt>& attempt, os::io::TcpListener ipv4, os::io::TcpListener ipv6);
    void release_slot(const std::shared_ptr<CancelFlag>& own) noexcept;

    BrowserSignInOptions m_options;
    std::mutex m_slot_mutex;
    std::shared_ptr<CancelFlag> m_active_cancel; // the active sign-in slot

    std::mutex m_servers_mutex;
    std::condition_variable m_servers_ended;
    int m_running_servers = 0;
};

// The process-wide sign-in behind the two commands, with the embedded SDK and the real clock.
std::expected<nlohmann::ordered_json, std::string> start_browser_google_auth(
    const FirebaseWebConfig& config, UrlOpener& opener);
void cancel_browser_google_auth() noexcept;

} // namespace nimbradock::browser_auth
