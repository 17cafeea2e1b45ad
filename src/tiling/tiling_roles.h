#pragma once
// The roles of the desktop the tiling engine uses: window queries and actions to place windows,
// the compositor's view for their visible frames and transparency, monitors for what covers a
// screen, and input for the mouse button a drag holds down.

#include <concepts>

#include "os/clock.h"
#include "os/input.h"
#include "os/monitors.h"
#include "os/window_actions.h"
#include "os/window_composition.h"
#include "os/window_queries.h"

namespace nimbradock::tiling {

struct TilingRoles {
    TilingRoles(os::WindowQueries& queries_, os::WindowActions& actions_, os::WindowComposition& composition_,
        os::Monitors& monitors_, os::Input& input_, os::Clock& clock_)
        : queries(queries_)
        , actions(actions_)
        , composition(composition_)
        , monitors(monitors_)
        , input(input_)
        , clock(clock_)
    {
    }
    // Every role from one backend that has them all.
    template<typename Backend>
    requires std::derived_from<Backend, os::WindowQueries> && std::derived_from<Backend,
        os::WindowActions> && std::derived_from<Backend, os::WindowComposition> && std::derived_from<Backend,
        os::Monitors> && std::derived_from<Backend, os::Input>
    TilingRoles(Backend& backend) // implicit: a backend hands its roles out
        : TilingRoles(backend, backend, backend, backend, backend, backend.clock())
    {
    }

    os::WindowQueries& queries;
    os::WindowActions& actions;
    os::WindowComposition& composition;
    os::Monitors& monitors;
    os::Input& input;
    os::Clock& clock;
};

} // namespace nimbradock::tiling
