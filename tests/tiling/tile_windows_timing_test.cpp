// How long a tiling waits, on the simulated desktop's virtual clock: every wait is bounded, a
// window already in place costs nothing, several windows always get time to settle, and
// verification corrects windows that land off.

#include <gtest/gtest.h>

#include "tiling/restore_pass.h"
#include "tiling/verification.h"
#include "tiling_fixture.h"

namespace nimbradock::tiling {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using os::sim::SimCall;
using testing::app_scenario;
using testing::app_window;
using testing::slot;
using testing::TilingTest;

constexpr os::Rect kLeftHalf { 0, 165, 960, 1040 };
constexpr os::Rect kWholeArea { 0, 165, 1920, 1040 };

// The longest a tiling may wait: the restore wait, the un-maximise loop and verification.
constexpr os::Duration kLongestTiling = (kRestoreChecks - 1) * kRestoreCheckInterval
    + (kUnmaximizeChecks - 1) * kUnmaximizeCheckInterval + kFirstSettle + 2 * kSettlePause;

struct TimingCase {
    const char* name;
    json windows; // windows 1 and 2
    json slots;
    bool ok;
    os::Duration waited;
    std::size_t moves_of_window_1; // SetWindowPos calls, corrections included
};

void PrintTo(const TimingCase& c, std::ostream* out)
{
    *out << c.name;
}

class Waits : public TilingTest, public ::testing::WithParamInterface<TimingCase> { };

TEST_P(Waits, AreBoundedAndOnlyAsLongAsTheWindowsNeed)
{
    const TimingCase& c = GetParam();
    load(app_scenario(c.windows));
    const os::TimePoint start = now();
    EXPECT_EQ(tile({ { "slots", c.slots } })["ok"], c.ok);
    EXPECT_EQ(now() - start, c.waited);
    EXPECT_LE(now() - start, kLongestTiling);
    EXPECT_EQ(calls(1, SimCall::SetWindowPos).size(), c.moves_of_window_1);
}

const json kOneWholeSlot = { slot(1, 0, 0, 1, 1) };
const json kHalves = { slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0, 0.5, 1) };
const json kParked = { -32000, -32000, -31840, -31972 };

const TimingCase kTimingCases[] = {
    { "one window already in place: no sleep at all", { app_window(1, { { "rect", { 0, 165, 1920, 1040 } } }) },
        kOneWholeSlot, true, 0ms, 1 },
    { "one window elsewhere lands in place: no sleep", { app_window(1) }, kOneWholeSlot, true, 0ms, 1 },
    { "two windows: 28 ms, then one pause of 65 ms", { app_window(1), app_window(2) }, kHalves, true, 93ms, 2 },
    { "a minimised window that comes back at once", { app_window(1, { { "minimized", true } }) }, kOneWholeSlot, true,
        93ms, 1 },
    { "a minimised window slow to come back: three checks 5 ms apart first",
        { app_window(1, { { "minimized", true }, { "show_delay_ms", 12 } }) }, kOneWholeSlot, true, 108ms, 1 },
    { "a minimised window that refuses: the whole restore wait, then failure",
        { app_window(1, { { "minimized", true }, { "refuses", { "restore" } } }) }, kOneWholeSlot, false, 145ms, 0 },
    { "a maximised window that becomes normal at once", { app_window(1, { { "maximized", true } }) }, kOneWholeSlot,
        true, 93ms, 1 },
    { "a maximised window slow to become normal: the whole un-maximise loop",
        { app_window(1, { { "maximized", true }, { "show_delay_ms", 1000 } }) }, kOneWholeSlot, true, 198ms, 1 },
    { "a window that lands off once is corrected after 28 ms",
        { app_window(1, { { "lands_off", { { "by", { 4, 0, 4, 0 } } } } }) }, kOneWholeSlot, true, 28ms, 2 },
    { "a window that keeps landing off: two correction rounds, then it is left",
        { app_window(1, { { "lands_off", { { "by", { 0, 5, 0, 5 } }, { "times", 100 } } } }) }, kOneWholeSlot, true,
        158ms, 4 },
    { "a window larger than its slot by its minimum size, next to another",
        { app_window(1, { { "min_size", { 1200, 300 } } }), app_window(2) }, kHalves, true, 158ms, 4 },
    { "a dialog that lands off is never corrected",
        { app_window(
            1, { { "style", { "WS_CAPTION", "WS_SYSMENU" } }, { "lands_off", { { "by", { 9, 9, 9, 9 } } } } }) },
        kOneWholeSlot, true, 0ms, 1 },
};

INSTANTIATE_TEST_SUITE_P(Cases, Waits, ::testing::ValuesIn(kTimingCases));

TEST_F(Waits, SeveralWindowsSettleAtLeast28MsAfterTheFirstPassAndThenPause65Ms)
{
    load(app_scenario({ app_window(1), app_window(2), app_window(3) }));
    const os::TimePoint start = now();
    tile({ { "slots", { slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0, 0.5, 0.5), slot(3, 0.5, 0.5, 0.5, 0.5) } } });
    const auto moves = calls(1, SimCall::SetWindowPos);
    ASSERT_EQ(moves.size(), 2U);
    const os::TimePoint first_pass = moves[0].at;
    EXPECT_GE(moves[1].at - first_pass, kFirstSettle) << "placed again once they had time to settle";
    EXPECT_GE(now() - moves[1].at, kSettlePause) << "then one pause before the last look";
    // Placed again last slot first, so that the first slot's window ends on top.
    const auto again = [&](os::WindowHandle w) { return calls(w, SimCall::SetWindowPos).back().at; };
    EXPECT_EQ(again(3), again(1));
    EXPECT_EQ(z_order()[1], 1);
    EXPECT_EQ(now() - start, kFirstSettle + kSettlePause);
}

TEST_F(Waits, AWindowThatSettlesLateOnItsOwnIsInPlaceAtTheEnd)
{
    load(app_scenario(
        { app_window(
              1, { { "lands_off", { { "by", { 0, 30, 0, 30 } }, { "times", 3 }, { "settles_after_ms", 50 } } } }),
            app_window(2) }));
    EXPECT_EQ(tile({ { "slots", kHalves } })["ok"], true);
    EXPECT_EQ(window(1).rect, kLeftHalf);
}

TEST_F(Waits, AMaximisedWindowIsAskedToRestoreOnceMoreFromTheFourthCheckOn)
{
    load(app_scenario({ app_window(1, { { "maximized", true }, { "show_delay_ms", 1000 } }) }));
    const os::TimePoint start = now();
    tile({ { "slots", kOneWholeSlot } });
    const auto restores = calls(1, SimCall::ShowWindow);
    ASSERT_EQ(restores.size(), 1U) << "sent once";
    EXPECT_EQ(restores[0].show_command, os::ShowCommand::Restore);
    EXPECT_EQ(restores[0].at - start, kUnmaximizeRetryFrom * kUnmaximizeCheckInterval);
    EXPECT_EQ(window(1).rect, kWholeArea);
}

} // namespace
} // namespace nimbradock::tiling
