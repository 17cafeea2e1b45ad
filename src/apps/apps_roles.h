#pragma once
// The roles of the desktop the catalogue and launching use: the programs and their icons, the
// thread's COM apartment the shell asks for, and window queries to find a launched window.

#include <concepts>

#include "os/clock.h"
#include "os/environment.h"
#include "os/pixels.h"
#include "os/programs.h"
#include "os/window_queries.h"

namespace nimbradock::apps {

struct AppsRoles {
    AppsRoles(os::WindowQueries& queries_, os::Programs& programs_, os::Pixels& pixels_, os::Environment& environment_,
        os::Clock& clock_)
        : queries(queries_)
        , programs(programs_)
        , pixels(pixels_)
        , environment(environment_)
        , clock(clock_)
    {
    }
    // Every role from one backend that has them all.
    template<typename Backend>
    requires std::derived_from<Backend, os::WindowQueries> && std::derived_from<Backend,
        os::Pixels> && std::derived_from<Backend, os::Environment>
    AppsRoles(Backend& backend) // implicit: a backend hands its roles out
        : AppsRoles(backend, backend.programs(), backend, backend, backend.clock())
    {
    }

    os::WindowQueries& queries;
    os::Programs& programs;
    os::Pixels& pixels;
    os::Environment& environment;
    os::Clock& clock;
};

} // namespace nimbradock::apps
