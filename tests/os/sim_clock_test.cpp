#include <thread>

#include <gtest/gtest.h>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

using namespace std::chrono_literals;

TEST(SimClock, VirtualTimeMovesOnlyWhenSomeoneSleeps)
{
    SimClock clock;
    const TimePoint start = clock.now();
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(clock.now(), start);
    clock.sleep_for(900ms);
    EXPECT_EQ(clock.now() - start, 900ms);
}

TEST(SimClock, FollowingRealTimeKeepsTheVirtualPastAndMovesOnItsOwn)
{
    SimClock clock;
    clock.advance(5s);
    clock.follow_real_time();
    EXPECT_GE(clock.now().time_since_epoch(), 5s);
    const TimePoint before = clock.now();
    std::this_thread::sleep_for(2ms);
    EXPECT_GT(clock.now(), before) << "time passes without anyone sleeping on the clock";
}

} // namespace
} // namespace nimbradock::os::sim
