#pragma once
// The roles of the desktop the dock uses: window queries and actions for its own window and the
// windows around it, monitors and the app bar for its place, regions for its shape, the desktop
// folder for the icons under it, and the environment for the list of its reservations.

#include <concepts>

#include "os/clock.h"
#include "os/environment.h"
#include "os/folder_view.h"
#include "os/monitors.h"
#include "os/region.h"
#include "os/window_actions.h"
#include "os/window_queries.h"

namespace nimbradock {

struct DockRoles {
    DockRoles(os::WindowQueries& queries_, os::WindowActions& actions_, os::Monitors& monitors_, os::Regions& regions_,
        os::DesktopFolder& folder_, os::Environment& environment_, os::Clock& clock_)
        : queries(queries_)
        , actions(actions_)
        , monitors(monitors_)
        , regions(regions_)
        , folder(folder_)
        , environment(environment_)
        , clock(clock_)
    {
    }
    // Every role from one backend that has them all.
    template<typename Backend>
    requires std::derived_from<Backend, os::WindowQueries> && std::derived_from<Backend,
        os::WindowActions> && std::derived_from<Backend, os::Monitors> && std::derived_from<Backend,
        os::Regions> && std::derived_from<Backend, os::DesktopFolder> && std::derived_from<Backend, os::Environment>
    DockRoles(Backend& backend) // implicit: a backend hands its roles out
        : DockRoles(backend, backend, backend, backend, backend, backend, backend.clock())
    {
    }

    os::WindowQueries& queries;
    os::WindowActions& actions;
    os::Monitors& monitors;
    os::Regions& regions;
    os::DesktopFolder& folder;
    os::Environment& environment;
    os::Clock& clock;
};

} // namespace nimbradock
