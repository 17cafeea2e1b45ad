#pragma once
// Builds simulated desktops for tests from inline scenario JSON.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "os/sim/sim_desktop.h"

namespace nimbradock::testing {

inline os::sim::SimDesktop make_sim_desktop(const nlohmann::json& scenario)
{
    auto world = os::sim::parse_scenario(scenario);
    if (!world)
        ADD_FAILURE() << world.error();
    return os::sim::SimDesktop(world.value_or(os::sim::SimWorld {}));
}

} // namespace nimbradock::testing
