#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/commands_in_flight.h"

namespace nimbradock::shell {
namespace {

TEST(CommandsInFlight, RefusesPastTheCapUntilAnAdmissionIsGone)
{
    CommandsInFlight in_flight(3);
    std::vector<CommandsInFlight::Admission> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(in_flight.try_admit());
        ASSERT_NE(held.back(), nullptr);
    }
    EXPECT_EQ(in_flight.try_admit(), nullptr);
    EXPECT_EQ(in_flight.count(), 3u);

    // A reply copied along (a queued task holds a copy) still counts until its last copy is gone.
    CommandsInFlight::Admission copy = held.front();
    held.erase(held.begin());
    EXPECT_EQ(in_flight.try_admit(), nullptr);
    copy.reset();
    EXPECT_EQ(in_flight.count(), 2u);
    CommandsInFlight::Admission again = in_flight.try_admit();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(in_flight.count(), 3u);
}

TEST(CommandsInFlight, AdmissionsReleasedOnOtherThreadsAndAfterTheChannelIsGone)
{
    std::optional<CommandsInFlight> in_flight(std::in_place, 64);
    std::vector<CommandsInFlight::Admission> held;
    while (auto admission = in_flight->try_admit())
        held.push_back(std::move(admission));
    ASSERT_EQ(held.size(), 64u);

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(
            [part = std::vector(held.begin() + t * 8, held.begin() + (t + 1) * 8)]() mutable { part.clear(); });
    held.erase(held.begin(), held.begin() + 32);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(in_flight->count(), 32u);

    // A reply outliving its channel releases without touching it.
    in_flight.reset();
    held.clear();
}

} // namespace
} // namespace nimbradock::shell
