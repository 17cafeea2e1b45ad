#pragma once
// A whole desktop backend: every role the platform has, held by whoever owns the backend (the
// choice of desktop and the application context that hands the roles out). Modules never take
// it: each names the roles it uses (os/window_queries.h, os/window_actions.h, ...), so a test
// fake or a new backend implements those roles and nothing else.
//
// Backends keep each role method to one OS call (or one tight group of calls); rules, orders,
// caches and retries live above the roles.

#include <string>

#include "os/clock.h"
#include "os/desktop_changes.h"
#include "os/environment.h"
#include "os/folder_view.h"
#include "os/input.h"
#include "os/monitors.h"
#include "os/pixels.h"
#include "os/processes.h"
#include "os/programs.h"
#include "os/region.h"
#include "os/types.h"
#include "os/window_actions.h"
#include "os/window_composition.h"
#include "os/window_manipulation.h"
#include "os/window_queries.h"

namespace nimbradock::os {

class Desktop : public WindowQueries,
                public WindowActions,
                public WindowComposition,
                public Processes,
                public Pixels,
                public Monitors,
                public Regions,
                public DesktopFolder,
                public Environment,
                public Input,
                public DesktopChanges {
public:
    ~Desktop() override = default;

    // A short name for diagnostics and the page: "sim" or "win32".
    virtual std::string kind() const = 0;
    virtual Clock& clock() = 0;
    // The Start menu's folders, starting programs, file icons.
    virtual Programs& programs() = 0;
};

} // namespace nimbradock::os
