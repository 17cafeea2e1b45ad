#pragma once
// Launching a program so that its window arrives in place: start it detached, find the new
// application window it opens, and place that window over the area the dock leaves free.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "apps/apps_context.h"

namespace nimbradock::apps {

// How often, and for how long after the start, the new window is looked for.
inline constexpr std::chrono::milliseconds kSearchInterval { 30 };
inline constexpr std::chrono::milliseconds kSearchTime { 3500 };

struct LaunchRequest {
    std::string command; // what the user chose or typed
    std::optional<std::int32_t> thickness; // the bar thickness for the placement
    std::optional<DockPosition> position;
};

// Starts the program and answers the handle of its new window, placed; 0 when nothing was
// started or no new application window showed up in time. Clear the dock's expanded flag first
// (launch_program_at does).
os::WindowHandle launch_program(AppsContext& apps, const LaunchRequest& request);

} // namespace nimbradock::apps
