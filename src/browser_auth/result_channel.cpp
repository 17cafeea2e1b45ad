#include "browser_auth/result_channel.h"

#include <utility>

namespace nimbradock::browser_auth {

ResultChannel::Sender::Sender(std::shared_ptr<ResultChannel> channel) noexcept
    : m_channel(std::move(channel))
{
}

ResultChannel::Sender& ResultChannel::Sender::operator=(Sender&& other) noexcept
{
    if (this != &other) {
        release();
        m_channel = std::move(other.m_channel);
    }
    return *this;
}

ResultChannel::Sender::~Sender()
{
    release();
}

void ResultChannel::Sender::send(SignInMessage message)
{
    if (!m_channel)
        return;
    {
        const std::lock_guard lock(m_channel->m_mutex);
        m_channel->m_queue.push_back(std::move(message));
    }
    m_channel->m_changed.notify_all();
}

void ResultChannel::Sender::release() noexcept
{
    if (!m_channel)
        return;
    {
        const std::lock_guard lock(m_channel->m_mutex);
        --m_channel->m_senders;
    }
    m_channel->m_changed.notify_all();
    m_channel.reset();
}

ResultChannel::Sender ResultChannel::make_sender()
{
    const std::lock_guard lock(m_mutex);
    ++m_senders;
    return Sender(shared_from_this());
}

ResultChannel::Received ResultChannel::receive_for(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [this] { return !m_queue.empty() || m_senders == 0; });
    if (!m_queue.empty()) {
        SignInMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        return message;
    }
    return m_senders == 0 ? Silence::AllSendersGone : Silence::TimedOut;
}

} // namespace nimbradock::browser_auth
