#include "os/clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace nimbradock::os {

TimePoint SteadyClock::now() const
{
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SteadyClock::sleep_for(Duration duration)
{
    std::this_thread::sleep_for(duration);
}

bool SteadyClock::sleep_for(Duration duration, const std::stop_token& stop)
{
    return wait_unless_stopped(duration, stop);
}

bool wait_unless_stopped(Duration duration, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

} // namespace nimbradock::os
