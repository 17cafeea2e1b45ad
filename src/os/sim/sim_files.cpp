// Files and environment of the simulated desktop: the temporary directory is one the scenario
// (or the test) names on the real file system.

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {

std::optional<std::filesystem::path> SimDesktop::temp_directory()
{
    std::lock_guard lock(m_mutex);
    if (!m_world.temp_directory)
        return std::nullopt;
    return std::filesystem::path(*m_world.temp_directory);
}

} // namespace nimbradock::os::sim
