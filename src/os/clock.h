#pragma once
// Time is part of the platform: portable code asks the clock, so the simulated desktop can run
// waits and grace periods in no real time.

#include <chrono>
#include <stop_token>

namespace nimbradock::os {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleep_for(Duration duration) = 0;
    // Sleeps for `duration` unless `stop` is requested first: true when the whole time passed.
    virtual bool sleep_for(Duration duration, const std::stop_token& stop) = 0;
};

// Waits on the machine's clock for `duration` or until `stop` is requested, whichever comes
// first: true when the whole time passed.
bool wait_unless_stopped(Duration duration, const std::stop_token& stop);

// The machine's monotonic clock.
class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    void sleep_for(Duration duration) override;
    bool sleep_for(Duration duration, const std::stop_token& stop) override;
};

} // namespace nimbradock::os
