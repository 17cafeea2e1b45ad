#pragma once
// A simulated desktop with what the catalogue and launching work with: the window model's
// discovery, the dock's context and the apps context over them. Placements of launched windows
// are recorded instead of tiled, so a test sees exactly what launching asked for.

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/apps_context.h"
#include "channel/background_threads.h"
#include "channel/executor.h"
#include "sim_fixture.h"
#include "window_model/discovery.h"

namespace nimbradock::testing {

struct Placement {
    os::WindowHandle dock_window = os::kNoWindow;
    os::WindowHandle window = os::kNoWindow;
    std::optional<std::int32_t> thickness;
    std::optional<DockPosition> position;
    friend bool operator==(const Placement&, const Placement&) = default;
};

inline void PrintTo(const Placement& p, std::ostream* out)
{
    *out << "{dock " << p.dock_window << ", window " << p.window << ", thickness "
         << (p.thickness ? std::to_string(*p.thickness) : "none") << ", position "
         << (p.position ? std::string(to_string(*p.position)) : "none") << "}";
}

struct AppsFixture {
    explicit AppsFixture(const nlohmann::json& scenario)
        : desktop(make_sim_desktop(scenario))
    {
    }

    os::sim::SimDesktop desktop;
    Executor executor;
    BackgroundThreads background;
    wm::Discovery discovery { desktop, desktop };
    DockContext dock { desktop, discovery, executor, background };
    std::vector<Placement> placed;
    apps::AppsContext apps { desktop, dock,
        [this](os::WindowHandle dock_window, os::WindowHandle window, std::optional<std::int32_t> thickness,
            std::optional<DockPosition> position) {
            placed.push_back(Placement { dock_window, window, thickness, position });
        } };
};

} // namespace nimbradock::testing
