// HTTPS through libcurl.

#include <algorithm>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "os/io/https_get.h"

namespace nimbradock::os::io {
namespace {

constexpr long kMaxRedirects = 5;

struct EasyCleanup {
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

struct Transfer {
    CURL* curl = nullptr;
    HttpsReceiver& receiver;
    std::stop_token stop;
    bool responded = false;
    bool refused = false;
};

bool respond(Transfer& transfer)
{
    if (transfer.responded)
        return true;
    transfer.responded = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> content_length;
    if (length >= 0)
        content_length = static_cast<std::uint64_t>(length);
    if (transfer.receiver.response(static_cast<int>(status), content_length))
        return true;
    transfer.refused = true;
    return false;
}

std::size_t on_data(char* bytes, std::size_t size, std::size_t count, void* user) noexcept
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t total = size * count;
    try {
        if (!respond(transfer))
            return 0;
        if (transfer.receiver.data(std::span(reinterpret_cast<const std::uint8_t*>(bytes), total)))
            return total;
    } catch (...) {
    }
    transfer.refused = true;
    return 0; // fewer bytes than given: libcurl ends the transfer with a write error
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

template<typename Value> bool set(CURL* curl, CURLoption option, Value value)
{
    return curl_easy_setopt(curl, option, value) == CURLE_OK;
}

} // namespace

std::expected<void, HttpsFailure> https_get(const HttpsRequest& request, HttpsReceiver& receiver, std::stop_token stop)
{
    using Kind = HttpsFailure::Kind;
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Easy easy(curl_easy_init());
    if (!easy)
        return std::unexpected(HttpsFailure { Kind::Failed, "libcurl could not start a transfer" });
    CURL* curl = easy.get();
    Transfer transfer { .curl = curl, .receiver = receiver, .stop = std::move(stop) };
    char error_text[CURL_ERROR_SIZE] = {};
    const long stall_seconds = std::max<long>(1, static_cast<long>((request.stall_timeout.count() + 999) / 1000));
    bool configured = set(curl, CURLOPT_URL, request.url.c_str()) && set(curl, CURLOPT_PROTOCOLS_STR, "https")
        && set(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") && set(curl, CURLOPT_FOLLOWLOCATION, 1L)
        && set(curl, CURLOPT_MAXREDIRS, kMaxRedirects) && set(curl, CURLOPT_SSL_VERIFYPEER, 1L)
        && set(curl, CURLOPT_SSL_VERIFYHOST, 2L) && set(curl, CURLOPT_NOSIGNAL, 1L)
        && set(curl, CURLOPT_ERRORBUFFER, error_text)
        && set(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.stall_timeout.count()))
        && set(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) && set(curl, CURLOPT_LOW_SPEED_TIME, stall_seconds)
        && set(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()))
        && set(curl, CURLOPT_WRITEFUNCTION, on_data) && set(curl, CURLOPT_WRITEDATA, &transfer)
        && set(curl, CURLOPT_NOPROGRESS, 0L) && set(curl, CURLOPT_XFERINFOFUNCTION, on_progress)
        && set(curl, CURLOPT_XFERINFODATA, &transfer);
    if (configured && !request.ca_file.empty())
        configured = set(curl, CURLOPT_CAINFO, request.ca_file.c_str());
    if (!configured)
        return std::unexpected(HttpsFailure { Kind::Failed, "libcurl refused the transfer's settings" });

    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        // An empty body calls no write callback: the response is announced here.
        if (!respond(transfer))
            return std::unexpected(HttpsFailure { Kind::Refused, "the response was refused" });
        return {};
    }
    std::string text = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(result));
    if (transfer.refused)
        return std::unexpected(HttpsFailure { Kind::Refused, "the response was refused" });
    if (result == CURLE_ABORTED_BY_CALLBACK)
        return std::unexpected(HttpsFailure { Kind::Cancelled, "the transfer was cancelled" });
    if (result == CURLE_OPERATION_TIMEDOUT)
        return std::unexpected(HttpsFailure { Kind::TimedOut, std::move(text) });
    return std::unexpected(HttpsFailure { Kind::Failed, std::move(text) });
}

} // namespace nimbradock::os::io
