#pragma once
// Time is part of the platform: portable code asks the clock, so the simulated desktop can run
// waits and grace periods in no real time.

#include <chrono>

namespace nimbradock::os {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleep_for(Duration duration) = 0;
};

// The machine's monotonic clock.
class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    void sleep_for(Duration duration) override;
};

}  // namespace nimbradock::os
