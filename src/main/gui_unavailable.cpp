// Builds for a platform without a webview shell (neither Linux nor Windows) still answer
// `invoke` and `--version`; starting the dock says plainly that it cannot.

#include <ostream>

#include "app/cli.h"
#include "shell/gui.h"

namespace nimbradock {

int run_gui(const std::vector<std::string>&, std::ostream& err)
{
    err << "nimbradock: this build has no dock window shell; only `invoke` and `--version` are available\n"
        << usage_text();
    return kExitUsage;
}

} // namespace nimbradock
