#include "fake_https.h"

#include "test_signer.h"

namespace nimbradock::updater::testing {

using os::io::HttpsFailure;

HttpsGet FakeServer::transport()
{
    return [this](const os::io::HttpsRequest& request, os::io::HttpsReceiver& receiver,
               std::stop_token) -> std::expected<void, HttpsFailure> {
        requested.push_back(request.url);
        auto found = answers.find(request.url);
        if (found == answers.end())
            return std::unexpected(HttpsFailure { HttpsFailure::Kind::Failed, "Could not resolve host" });
        const Answer& answer = found->second;
        if (answer.failure == HttpsFailure::Kind::TimedOut && answer.body.empty())
            return std::unexpected(HttpsFailure { HttpsFailure::Kind::TimedOut, "Operation timed out" });
        std::optional<std::uint64_t> length;
        if (answer.send_length)
            length = answer.body.size();
        if (!receiver.response(answer.status, length))
            return std::unexpected(HttpsFailure { HttpsFailure::Kind::Refused, "refused" });
        for (std::size_t at = 0; at < answer.body.size(); at += 40'000) {
            if (!receiver.data(bytes_of(std::string_view(answer.body).substr(at, 40'000))))
                return std::unexpected(HttpsFailure { HttpsFailure::Kind::Refused, "refused" });
        }
        if (answer.failure)
            return std::unexpected(HttpsFailure { *answer.failure, "Connection reset" });
        return {};
    };
}

std::expected<std::string, std::string> read_checked(os::io::HeldFile& release, os::io::ReleaseCheck& check)
{
    std::string content;
    auto read = release.read_all([&](std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
        check.update(bytes);
        content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return {};
    });
    if (!read)
        return std::unexpected(read.error());
    if (auto checked = check.finish(); !checked)
        return std::unexpected(checked.error());
    return content;
}

} // namespace nimbradock::updater::testing
