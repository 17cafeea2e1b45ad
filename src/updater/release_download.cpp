#include "updater/release_download.h"

namespace nimbradock::updater {
namespace {

constexpr int kHttpOk = 200;

std::string status_refusal(int status)
{
    return "the server answered HTTP " + std::to_string(status);
}

} // namespace

bool ReleaseReceiver::refuse(std::string reason)
{
    m_refusal = std::move(reason);
    return false;
}

bool ReleaseReceiver::response(int status, std::optional<std::uint64_t> content_length)
{
    if (status != kHttpOk)
        return refuse(status_refusal(status));
    if (content_length && *content_length != m_expected)
        return refuse("the server offers " + std::to_string(*content_length) + " bytes, the manifest announces "
            + std::to_string(m_expected));
    m_observer.started(m_expected);
    return true;
}

bool ReleaseReceiver::data(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > m_expected - m_received)
        return refuse(
            "the download is longer than the " + std::to_string(m_expected) + " bytes the manifest announces");
    if (auto written = m_file.write(bytes); !written)
        return refuse(written.error());
    m_received += bytes.size();
    m_pending += bytes.size();
    if (m_pending >= kProgressStepBytes)
        flush();
    return true;
}

void ReleaseReceiver::flush()
{
    if (m_pending > 0)
        m_observer.received(m_pending);
    m_pending = 0;
}

bool TextReceiver::response(int status, std::optional<std::uint64_t> content_length)
{
    if (status != kHttpOk) {
        m_refusal = status_refusal(status);
        return false;
    }
    if (content_length && *content_length > m_limit) {
        m_refusal = "the answer is larger than " + std::to_string(m_limit) + " bytes";
        return false;
    }
    return true;
}

bool TextReceiver::data(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > m_limit - m_text.size()) {
        m_refusal = "the answer is larger than " + std::to_string(m_limit) + " bytes";
        return false;
    }
    m_text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

} // namespace nimbradock::updater
