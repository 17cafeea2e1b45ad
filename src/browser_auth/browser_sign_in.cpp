#include "browser_auth/browser_sign_in.h"

#include <system_error>
#include <thread>
#include <utility>

#include "browser_auth/sdk_bundle.h"
#include "browser_auth/server_loop.h"
#include "browser_auth/state_value.h"
#include "browser_auth/waiter.h"
#include "os/io/open_url.h"

namespace nimbradock::browser_auth {
namespace {

using os::io::LoopbackAddress;
using os::io::TcpListener;

constexpr std::string_view kProcessFailure = "Lỗi tiến trình xác thực: ";

std::string fixed_words_and(std::string_view words, std::string_view error)
{
    return std::string(words).append(error);
}

// The address goes on the opener's command line, and often the browser's, which every user of
// the machine can read: it holds the one-time launch code, never the state or the cookie.
std::string sign_in_address(std::uint16_t port, std::string_view launch_code)
{
    return "http://" + std::string(kLoopbackHostName) + ":" + std::to_string(port)
        + "/?code=" + std::string(launch_code);
}

} // namespace

std::expected<void, std::string> SystemUrlOpener::open(const std::string& url)
{
    return os::io::open_url(url);
}

BrowserSignIn::BrowserSignIn(BrowserSignInOptions options)
    : m_options(std::move(options))
{
}

BrowserSignIn::~BrowserSignIn()
{
    cancel();
    std::unique_lock lock(m_servers_mutex);
    m_servers_ended.wait(lock, [this] { return m_running_servers == 0; });
}

void BrowserSignIn::cancel() noexcept
{
    std::shared_ptr<CancelFlag> flag;
    {
        const std::lock_guard lock(m_slot_mutex);
        flag = std::exchange(m_active_cancel, nullptr);
    }
    if (flag)
        flag->store(true);
}

void BrowserSignIn::release_slot(const std::shared_ptr<CancelFlag>& own) noexcept
{
    // A newer attempt may own the slot by now; its cancel must keep working.
    const std::lock_guard lock(m_slot_mutex);
    if (m_active_cancel == own)
        m_active_cancel.reset();
}

void BrowserSignIn::start_servers(const std::shared_ptr<Attempt>& attempt, TcpListener ipv4, TcpListener ipv6)
{
    for (TcpListener* listener : { &ipv4, &ipv6 }) {
        if (!listener->is_open())
            continue;
        // A listener that cannot poll would block its thread past every flag: leave it out.
        if (!listener->make_non_blocking())
            continue;
        ResultChannel::Sender sender = attempt->channel->make_sender();
        {
            const std::lock_guard lock(m_servers_mutex);
            ++m_running_servers;
        }
        try {
            std::thread([this, attempt, listener = std::move(*listener),
                            sender = std::move(sender)]() mutable noexcept {
                run_server(std::move(listener), attempt, std::move(sender));
                const std::lock_guard lock(m_servers_mutex);
                --m_running_servers;
                m_servers_ended.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread: this listener is not served; the lambda and its sender are gone already.
            const std::lock_guard lock(m_servers_mutex);
            --m_running_servers;
        }
    }
}

std::expected<nlohmann::ordered_json, std::string> BrowserSignIn::start(
    const FirebaseWebConfig& config, UrlOpener& opener)
{
    cancel();

    auto ipv4 = m_options.bind_listener(LoopbackAddress::Ipv4, 0);
    if (!ipv4) {
        return std::unexpected(
            fixed_words_and("Không mở được cổng " + std::string(kLoopbackHostName) + " xác thực: ", ipv4.error()));
    }
    const auto port = ipv4->local_port();
    if (!port) {
        return std::unexpected(
            fixed_words_and("Không lấy được cổng " + std::string(kLoopbackHostName) + ": ", port.error()));
    }
    auto ipv6 = m_options.bind_listener(LoopbackAddress::Ipv6, *port);

    const auto state = make_state_value();
    if (!state)
        return std::unexpected(fixed_words_and(kProcessFailure, state.error()));
    // The cookie's value has the state's shape and comes from the same source.
    auto session = make_state_value();
    if (!session)
        return std::unexpected(fixed_words_and(kProcessFailure, session.error()));
    auto launch_code = make_state_value();
    if (!launch_code)
        return std::unexpected(fixed_words_and(kProcessFailure, launch_code.error()));

    auto attempt = std::make_shared<Attempt>(std::move(*session));
    SignInPage page = build_sign_in_page(config, *state, m_options.sdk_script);
    attempt->page = std::move(page.html);
    attempt->content_security_policy = std::move(page.content_security_policy);
    attempt->state = *state;
    attempt->launch_code = *launch_code;
    attempt->port = *port;
    attempt->clock = m_options.clock;
    attempt->started = m_options.clock->now();
    const std::shared_ptr<CancelFlag> own_cancel = attempt->cancel;
    {
        const std::lock_guard lock(m_slot_mutex);
        m_active_cancel = own_cancel;
    }

    start_servers(attempt, std::move(*ipv4), ipv6 ? std::move(*ipv6) : TcpListener());

    if (auto opened = opener.open(sign_in_address(*port, *launch_code)); !opened) {
        attempt->stop = true;
        own_cancel->store(true);
        return std::unexpected(fixed_words_and("Không mở được trình duyệt mặc định: ", opened.error()));
    }

    std::expected<CallbackPayload, std::string> outcome;
    try {
        outcome = wait_for_outcome(*attempt);
    } catch (const std::exception& failure) {
        outcome = std::unexpected(fixed_words_and(kProcessFailure, failure.what()));
    }

    attempt->stop = true;
    release_slot(own_cancel);
    if (!outcome)
        return std::unexpected(std::move(outcome.error()));
    return sign_in_result(*outcome);
}

namespace {

BrowserSignIn& process_sign_in()
{
    // Never destroyed: servers of an attempt that is still running at exit must not hold up the exit.
    static BrowserSignIn* const instance = new BrowserSignIn(BrowserSignInOptions {
        .clock = std::make_shared<SteadyAttemptClock>(),
        .bind_listener = &TcpListener::bind,
        .sdk_script = embedded_sdk_script(),
    });
    return *instance;
}

} // namespace

std::expected<nlohmann::ordered_json, std::string> start_browser_google_auth(
    const FirebaseWebConfig& config, UrlOpener& opener)
{
    return process_sign_in().start(config, opener);
}

void cancel_browser_google_auth() noexcept
{
    process_sign_in().cancel();
}

} // namespace nimbradock::browser_auth
