#pragma once
// A sign-in attempt over real loopback sockets, started as the command's worker would start
// it, with a stand-in browser that only records the address it is sent to.

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser_auth/browser_sign_in.h"
#include "http_client.h"

namespace nimbradock::browser_auth::testing {

using SignInOutcome = std::expected<nlohmann::ordered_json, std::string>;

// Generous bounds: they only keep a broken build from hanging, they measure nothing.
inline constexpr std::chrono::seconds kOutcomeWait { 10 };

class ShiftedClock final : public AttemptClock {
public:
    std::chrono::steady_clock::time_point now() const noexcept override
    {
        return std::chrono::steady_clock::now() + m_shift.load();
    }
    void advance(std::chrono::seconds by) { m_shift = m_shift.load() + by; }

private:
    std::atomic<std::chrono::steady_clock::duration> m_shift {};
};

// Records the addresses it is asked to open, or fails like a missing browser.
class RecordingOpener final : public UrlOpener {
public:
    void fail_with(std::string failure) { m_failure = std::move(failure); }
    std::expected<void, std::string> open(const std::string& url) override;
    std::size_t opened_count();
    // The address of the `index`-th opening, once it happened.
    std::string wait_for_url(std::size_t index = 0);

private:
    std::optional<std::string> m_failure;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    std::vector<std::string> m_urls;
};

// What the browser is sent to (the port and the one-time launch code), and once it has loaded the
// page, the state in the page and the cookie it came with.
struct OpenedPage {
    std::uint16_t port = 0;
    std::string code;
    std::string state;
    std::string cookie; // "nimbradock_sign_in=..."

    std::string address_target() const { return "/?code=" + code; }
    std::string cookie_line() const { return "Cookie: " + cookie + "\r\n"; }
};

struct RunningAttempt {
    OpenedPage page;
    std::shared_future<SignInOutcome> outcome;
};

class SignInServerTest : public ::testing::Test {
protected:
    // Starts an attempt on its own thread and waits until the browser would have been opened.
    // The page's address tells the port and the launch code.
    RunningAttempt start_attempt();
    // Loads the page as the browser does and keeps the state in it and the cookie it came with.
    void load_page(OpenedPage& page);
    // Serves the page from a bigger SDK than the default one.
    void use_sdk_script(std::string script);

    void TearDown() override;

    void cancel_from_the_dock(std::shared_future<SignInOutcome>& outcome);

    static FirebaseWebConfig config();
    static SignInOutcome outcome_of(const std::shared_future<SignInOutcome>& outcome);
    // The error text of an attempt, or a note that it succeeded.
    static std::string error_of(const std::shared_future<SignInOutcome>& outcome);
    static std::string callback_body(const std::string& state, std::string_view tokens);
    // The state the page carries (its body's data-state), or nothing.
    static std::string state_in_page(const std::string& html);
    // True once nothing listens on the port any more.
    static bool listener_gone(std::uint16_t port);

    RecordingOpener m_opener;
    std::vector<std::shared_future<SignInOutcome>> m_started;
    std::shared_ptr<ShiftedClock> m_clock = std::make_shared<ShiftedClock>();
    ListenerFactory m_bind = &os::io::TcpListener::bind;
    std::string m_sdk_script = "/*sdk*/";
    std::unique_ptr<BrowserSignIn> m_sign_in = make_sign_in();

private:
    std::unique_ptr<BrowserSignIn> make_sign_in();
};

} // namespace nimbradock::browser_auth::testing
