#pragma once
// The roles of the desktop the window model uses: it reads windows and processes, moves windows
// for a moment to picture them, and reads pixels and icons. Discovery alone needs only the
// window queries and the processes (see Discovery).

#include <concepts>

#include "os/clock.h"
#include "os/pixels.h"
#include "os/processes.h"
#include "os/window_actions.h"
#include "os/window_composition.h"
#include "os/window_queries.h"

namespace nimbradock::wm {

struct WindowModelRoles {
    WindowModelRoles(os::WindowQueries& queries_, os::WindowActions& actions_, os::WindowComposition& composition_,
        os::Processes& processes_, os::Pixels& pixels_, os::Clock& clock_)
        : queries(queries_)
        , actions(actions_)
        , composition(composition_)
        , processes(processes_)
        , pixels(pixels_)
        , clock(clock_)
    {
    }
    // Every role from one backend that has them all.
    template<typename Backend>
    requires std::derived_from<Backend, os::WindowQueries> && std::derived_from<Backend,
        os::WindowActions> && std::derived_from<Backend, os::WindowComposition> && std::derived_from<Backend,
        os::Processes> && std::derived_from<Backend, os::Pixels>
    WindowModelRoles(Backend& backend) // implicit: a backend hands its roles out
        : WindowModelRoles(backend, backend, backend, backend, backend, backend.clock())
    {
    }

    os::WindowQueries& queries;
    os::WindowActions& actions;
    os::WindowComposition& composition;
    os::Processes& processes;
    os::Pixels& pixels;
    os::Clock& clock;
};

} // namespace nimbradock::wm
