#pragma once
// What the catalogue and launching work with: the desktop, the window model's test for
// application windows, the dock (its window and its expanded flag), the pools, the path icon
// cache and the way a launched window is placed.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "apps/app_icons.h"
#include "channel/command_types.h"
#include "dock/dock_context.h"

namespace nimbradock::apps {

// Puts the launched window over the whole area the dock leaves free (the tiling engine with one
// full slot), the dock collapsing to its bar; `thickness` and `position` as the command gave them.
using PlaceWindow = std::function<void(os::WindowHandle dock_window, os::WindowHandle window,
    std::optional<std::int32_t> thickness, std::optional<DockPosition> position)>;

struct AppsContext {
    AppsContext(const AppsRoles& desktop_, DockContext& dock_, PlaceWindow place_window_)
        : desktop(desktop_)
        , discovery(dock_.discovery)
        , executor(dock_.executor)
        , dock(dock_)
        , place_window(std::move(place_window_))
    {
    }
    AppsContext(const AppsContext&) = delete;
    AppsContext& operator=(const AppsContext&) = delete;

    AppsRoles desktop;
    wm::Discovery& discovery;
    Executor& executor;
    DockContext& dock;
    PlaceWindow place_window;
    PathIconCache icons;
    // Asked at the way out: launches stop looking for their window, so the pools join at once.
    std::stop_source stop;
};

} // namespace nimbradock::apps
