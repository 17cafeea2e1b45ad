#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "channel/background_threads.h"

namespace nimbradock {
namespace {

TEST(BackgroundThreads, WaitAllLetsEveryThreadFinishItsWork)
{
    std::atomic<int> steps { 0 };
    std::atomic<bool> stopped { false };
    BackgroundThreads threads;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(threads.spawn([&](std::stop_token stop) {
            for (int step = 0; step < 100; ++step) {
                if (stop.stop_requested())
                    stopped = true;
                ++steps;
            }
        }));
    }
    threads.wait_all();
    EXPECT_EQ(steps.load(), 300);
    EXPECT_FALSE(stopped.load()) << "waiting is no request to stop";
}

TEST(BackgroundThreads, AFailingJobEndsQuietly)
{
    BackgroundThreads threads;
    ASSERT_TRUE(threads.spawn([](std::stop_token) { throw std::runtime_error("shell went away"); }));
    threads.wait_all();
    std::atomic<bool> ran { false };
    ASSERT_TRUE(threads.spawn([&](std::stop_token) { ran = true; }));
    threads.wait_all();
    EXPECT_TRUE(ran.load());
}

TEST(BackgroundThreads, GoingAwayAsksRunningThreadsToStop)
{
    std::atomic<bool> saw_stop { false };
    std::atomic<bool> started { false };
    {
        BackgroundThreads threads;
        threads.spawn([&](std::stop_token stop) {
            started = true;
            while (!stop.stop_requested())
                std::this_thread::yield();
            saw_stop = true;
        });
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(saw_stop.load());
}

} // namespace
} // namespace nimbradock
