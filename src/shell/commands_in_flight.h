#pragma once
// How many commands a webview shell has accepted and not yet answered. A webview cannot make the
// page wait, so past the cap a shell answers kBusyError instead of running the command (the page's
// channel waits for its commands to drain and sends it again).

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace nimbradock::shell {

class CommandsInFlight {
public:
    // Held by a command's reply: the command counts until the last copy of its admission is gone,
    // whether the reply was sent or dropped. Any thread.
    using Admission = std::shared_ptr<const void>;

    explicit CommandsInFlight(std::size_t cap)
        : m_cap(cap)
    {
    }

    // Null when `cap` commands are already in flight.
    Admission try_admit()
    {
        std::size_t now = m_count->load();
        do {
            if (now >= m_cap)
                return nullptr;
        } while (!m_count->compare_exchange_weak(now, now + 1));
        // The counter outlives whichever of the channel and the admission goes last.
        return std::make_shared<const Counted>(m_count);
    }

    std::size_t count() const { return m_count->load(); }

private:
    struct Counted {
        explicit Counted(std::shared_ptr<std::atomic<std::size_t>> counter)
            : count(std::move(counter))
        {
        }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
        ~Counted() { count->fetch_sub(1); }
        std::shared_ptr<std::atomic<std::size_t>> count;
    };

    const std::size_t m_cap;
    std::shared_ptr<std::atomic<std::size_t>> m_count = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace nimbradock::shell
