#include "os/clock.h"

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

}  // namespace nimbradock::os
