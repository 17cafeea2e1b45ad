// HTTPS through WinHTTP. winhttp.dll is not one of the system's known DLLs, so importing it would
// let the loader find it through the search path, where a planted copy could wait: it is loaded
// at run time from the system folder only.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

// <windows.h> first: the header after it needs its types.
// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include "os/io/https_get.h"
#include "os/io/system_error_text.h"
#include "os/io/system_library.h"
#include "os/io/utf16_win32.h"

namespace nimbradock::os::io {
namespace {

using Kind = HttpsFailure::Kind;
using Clock = std::chrono::steady_clock;

constexpr DWORD kMaxRedirects = 5;
constexpr DWORD kReadChunkBytes = 64 * 1024;

// The entry points, resolved once from the system folder's winhttp.dll.
struct WinHttp {
    HMODULE module = nullptr;
    decltype(&WinHttpOpen) open = nullptr;
    decltype(&WinHttpConnect) connect = nullptr;
    decltype(&WinHttpOpenRequest) open_request = nullptr;
    decltype(&WinHttpSetOption) set_option = nullptr;
    decltype(&WinHttpSetTimeouts) set_timeouts = nullptr;
    decltype(&WinHttpSendRequest) send_request = nullptr;
    decltype(&WinHttpReceiveResponse) receive_response = nullptr;
    decltype(&WinHttpQueryHeaders) query_headers = nullptr;
    decltype(&WinHttpReadData) read_data = nullptr;
    decltype(&WinHttpCloseHandle) close_handle = nullptr;
    decltype(&WinHttpCrackUrl) crack_url = nullptr;
    std::string error;
};

template<typename Function> bool resolve(const char* name, Function& function)
{
    function = system_function_as<std::remove_pointer_t<Function>>(L"winhttp.dll", name);
    return function != nullptr;
}

const WinHttp& winhttp()
{
    static const WinHttp api = [] {
        WinHttp loaded;
        loaded.module = LoadLibraryExW(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!loaded.module) {
            loaded.error = "cannot load winhttp.dll from the system folder: "
                + system_error_text(static_cast<int>(GetLastError()));
            return loaded;
        }
        const bool complete = resolve("WinHttpOpen", loaded.open) && resolve("WinHttpConnect", loaded.connect)
            && resolve("WinHttpOpenRequest", loaded.open_request) && resolve("WinHttpSetOption", loaded.set_option)
            && resolve("WinHttpSetTimeouts", loaded.set_timeouts) && resolve("WinHttpSendRequest", loaded.send_request)
            && resolve("WinHttpReceiveResponse", loaded.receive_response)
            && resolve("WinHttpQueryHeaders", loaded.query_headers) && resolve("WinHttpReadData", loaded.read_data)
            && resolve("WinHttpCloseHandle", loaded.close_handle) && resolve("WinHttpCrackUrl", loaded.crack_url);
        if (!complete)
            loaded.error = "winhttp.dll lacks a function the updater needs";
        return loaded;
    }();
    return api;
}

// WinHTTP's own error numbers (12000 and up) have their texts in winhttp.dll.
std::string error_text(DWORD code)
{
    if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
        wchar_t* wide = nullptr;
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
            winhttp().module, code, 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
        if (length > 0 && wide) {
            std::wstring_view text(wide, length);
            while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
                text.remove_suffix(1);
            std::string utf8 = from_wide(text);
            LocalFree(wide);
            if (!utf8.empty())
                return utf8;
        }
        return "WinHTTP error " + std::to_string(code);
    }
    return system_error_text(static_cast<int>(code));
}

// One internet handle, closed on every path. The request handle may also be closed early by a
// stop request, which is how WinHTTP cancels a call that blocks on it.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle = nullptr)
        : m_handle(handle)
    {
    }
    ~InternetHandle() { close(); }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    HINTERNET get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void close() noexcept
    {
        std::lock_guard lock(m_mutex);
        if (m_handle)
            winhttp().close_handle(m_handle);
        m_handle = nullptr;
    }

private:
    std::mutex m_mutex;
    HINTERNET m_handle;
};

struct Deadline {
    std::chrono::milliseconds stall;
    std::optional<Clock::time_point> end;

    // The longest the next blocking call may take; zero once the whole request's time is up.
    DWORD next_wait() const
    {
        auto wait = stall;
        if (end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*end - Clock::now());
            wait = std::min(wait, std::max(left, std::chrono::milliseconds(0)));
        }
        return static_cast<DWORD>(wait.count());
    }
};

std::unexpected<HttpsFailure> failure(Kind kind, std::string text)
{
    return std::unexpected(HttpsFailure { kind, std::move(text) });
}

std::optional<std::uint64_t> content_length(HINTERNET request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!winhttp().query_headers(
            request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    std::string digits = from_wide(std::wstring_view(text, size / sizeof(wchar_t)));
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

void set_option(HINTERNET handle, DWORD option, DWORD value)
{
    winhttp().set_option(handle, option, &value, sizeof value);
}

} // namespace

std::expected<void, HttpsFailure> https_get(const HttpsRequest& request, HttpsReceiver& receiver, std::stop_token stop)
{
    const WinHttp& api = winhttp();
    if (!api.error.empty())
        return failure(Kind::Failed, api.error);
    if (!request.ca_file.empty())
        return failure(
            Kind::Failed, "Windows takes no CA file: the server's authority must be in the trusted root certificates");

    std::wstring url = to_wide(request.url);
    URL_COMPONENTS parts {};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!api.crack_url(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return failure(Kind::Failed, "not a web address: " + request.url);
    if (parts.nScheme != INTERNET_SCHEME_HTTPS)
        return failure(Kind::Failed, "only https addresses are fetched: " + request.url);
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty())
        path = L"/";

    Deadline deadline { .stall = request.stall_timeout, .end = std::nullopt };
    if (request.total_timeout.count() > 0)
        deadline.end = Clock::now() + request.total_timeout;

    HINTERNET opened = api.open(
        L"NimbraDock", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!opened) // before Windows 8.1 the automatic proxy does not exist
        opened = api.open(
            L"NimbraDock", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    InternetHandle session(opened);
    if (!session)
        return failure(Kind::Failed, error_text(GetLastError()));
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!api.set_option(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols))
        set_option(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2);

    InternetHandle connection(api.connect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return failure(Kind::Failed, error_text(GetLastError()));
    InternetHandle handle(api.open_request(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!handle)
        return failure(Kind::Failed, error_text(GetLastError()));
    HINTERNET http = handle.get();
    // Redirects are followed, but never from https to http, and only a few.
    set_option(http, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP);
    set_option(http, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, kMaxRedirects);

    std::atomic<bool> stopped = false;
    std::stop_callback on_stop(stop, [&] {
        stopped = true;
        handle.close();
    });
    auto failed = [&](DWORD code) -> std::unexpected<HttpsFailure> {
        if (stopped)
            return failure(Kind::Cancelled, "the transfer was cancelled");
        if (code == ERROR_WINHTTP_TIMEOUT)
            return failure(Kind::TimedOut, error_text(code));
        return failure(Kind::Failed, error_text(code));
    };
    auto limit_next_wait = [&] {
        const DWORD next = deadline.next_wait();
        const auto wait = static_cast<int>(next);
        api.set_timeouts(http, wait, wait, wait, wait);
        // The wait for the response's headers has its own limit (90 s unless set), which the
        // receive limit above does not shorten.
        set_option(http, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, next);
        return wait > 0;
    };

    if (!limit_next_wait())
        return failure(Kind::TimedOut, "the request timed out");
    if (!api.send_request(http, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return failed(GetLastError());
    if (!limit_next_wait())
        return failure(Kind::TimedOut, "the request timed out");
    if (!api.receive_response(http, nullptr))
        return failed(GetLastError());

    DWORD status = 0;
    DWORD status_size = sizeof status;
    if (!api.query_headers(http, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
            &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        return failed(GetLastError());
    if (!receiver.response(static_cast<int>(status), content_length(http)))
        return failure(Kind::Refused, "the response was refused");

    std::vector<std::uint8_t> buffer(kReadChunkBytes);
    while (true) {
        if (!limit_next_wait())
            return failure(Kind::TimedOut, "the request timed out");
        DWORD read = 0;
        if (!api.read_data(http, buffer.data(), static_cast<DWORD>(buffer.size()), &read))
            return failed(GetLastError());
        if (read == 0)
            return {};
        if (!receiver.data(std::span(buffer.data(), read)))
            return failure(Kind::Refused, "the response was refused");
    }
}

} // namespace nimbradock::os::io
