#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "window_model/window_operations.h"

namespace nimbradock::wm {
namespace {

using nlohmann::json;
using testing::make_sim_desktop;

// Window 1 (thread 501) is in front; window 2 (thread 502) is the one to bring forward.
json two_windows(
    json front_overrides = json::object(), json target_overrides = json::object(), json top = json::object())
{
    json front = { { "hwnd", 1 }, { "title", "Front" }, { "pid", 10 }, { "tid", 501 } };
    json target = { { "hwnd", 2 }, { "title", "Target" }, { "pid", 11 }, { "tid", 502 } };
    // An empty brace list arrives as null.
    if (front_overrides.is_object())
        front.update(front_overrides);
    if (target_overrides.is_object())
        target.update(target_overrides);
    json scenario = { { "dock", { { "pid", 4200 }, { "tid", 7 } } },
        { "processes", { { { "pid", 10 }, { "path", "C:\\a.exe" } }, { { "pid", 11 }, { "path", "C:\\b.exe" } } } },
        { "foreground", 1 }, { "windows", { front, target } } };
    if (top.is_object())
        scenario.update(top);
    return scenario;
}

struct ForegroundCase {
    const char* rule;
    json scenario;
    os::WindowHandle target;
    os::WindowHandle expected_foreground;
};

void PrintTo(const ForegroundCase& c, std::ostream* out)
{
    *out << c.rule;
}

class ForceForeground : public ::testing::TestWithParam<ForegroundCase> { };

TEST_P(ForceForeground, SwitchesAndLeavesNoInputAttached)
{
    const ForegroundCase& c = GetParam();
    auto desktop = make_sim_desktop(c.scenario);
    force_foreground(desktop, desktop, c.target);
    const auto world = desktop.snapshot();
    EXPECT_EQ(world.foreground, c.expected_foreground);
    EXPECT_TRUE(world.attached_inputs.empty()) << "every attachment is undone";
    if (c.expected_foreground == c.target) {
        EXPECT_EQ(desktop.enum_windows().front(), c.target) << "the window is raised";
    }
}

const ForegroundCase kForegroundCases[] = {
    { "another program's window comes forward despite the foreground lock", two_windows(), 2, 2 },
    { "a target in the foreground window's own thread", two_windows({}, { { "tid", 501 } }), 2, 2 },
    { "a hung target is left alone", two_windows({}, { { "hung", true } }), 2, 1 },
    { "a gone target is left alone", two_windows(), 99, 1 },
    // The hung foreground thread is not attached, so the lock holds.
    { "a hung foreground window keeps the foreground", two_windows({ { "hung", true } }), 2, 1 },
    { "no foreground window at all", two_windows({}, {}, { { "foreground", 0 } }), 2, 2 },
    { "a foreground handle that is no window", two_windows({}, {}, { { "foreground", 77 } }), 2, 2 },
    { "the dock's own thread needs no attachment", two_windows({ { "tid", 7 } }), 2, 2 },
};

INSTANTIATE_TEST_SUITE_P(Cases, ForceForeground, ::testing::ValuesIn(kForegroundCases));

TEST(ForceForeground, AttachesOnlyForTheSwitch)
{
    auto desktop = make_sim_desktop(two_windows());
    // Without the attachments the lock refuses the switch.
    EXPECT_FALSE(desktop.set_foreground_window(2));
    force_foreground(desktop, desktop, 2);
    EXPECT_EQ(desktop.foreground_window(), 2);
}

} // namespace
} // namespace nimbradock::wm
