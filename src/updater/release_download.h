#pragma once
// The receiver that streams a release's body into its file: it takes only a 200 response of the
// announced size, refuses bytes past that size, and reports progress in chunks of at least
// kProgressStepBytes (so the page is not sent an event per network packet).

#include <cstdint>
#include <optional>
#include <string>

#include "os/io/https_get.h"
#include "os/io/release_files.h"
#include "updater/updater.h"

namespace nimbradock::updater {

inline constexpr std::uint64_t kProgressStepBytes = 64 * 1024;

class ReleaseReceiver final : public os::io::HttpsReceiver {
public:
    ReleaseReceiver(os::io::NewFile& file, std::uint64_t expected_bytes, DownloadObserver& observer)
        : m_file(file)
        , m_expected(expected_bytes)
        , m_observer(observer)
    {
    }

    bool response(int status, std::optional<std::uint64_t> content_length) override;
    bool data(std::span<const std::uint8_t> bytes) override;

    // Reports what is still pending; call once the transfer has ended.
    void flush();
    std::uint64_t received() const { return m_received; }
    // Why the receiver ended the transfer.
    const std::string& refusal() const { return m_refusal; }

private:
    bool refuse(std::string reason);

    os::io::NewFile& m_file;
    const std::uint64_t m_expected;
    DownloadObserver& m_observer;
    std::uint64_t m_received = 0;
    std::uint64_t m_pending = 0;
    std::string m_refusal;
};

// Collects a small response body (the manifest) up to a limit.
class TextReceiver final : public os::io::HttpsReceiver {
public:
    explicit TextReceiver(std::size_t limit_bytes)
        : m_limit(limit_bytes)
    {
    }
    bool response(int status, std::optional<std::uint64_t> content_length) override;
    bool data(std::span<const std::uint8_t> bytes) override;
    const std::string& text() const { return m_text; }
    const std::string& refusal() const { return m_refusal; }

private:
    const std::size_t m_limit;
    std::string m_text;
    std::string m_refusal;
};

} // namespace nimbradock::updater
