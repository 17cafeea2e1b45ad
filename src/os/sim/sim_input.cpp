// Input injection and starting programs on the simulated desktop: inputs and started programs
// are recorded; a scenario can make the system insert fewer inputs or refuse to start programs.

#include <algorithm>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {

std::uint32_t SimDesktop::send_key_inputs(const std::vector<KeyInput>& inputs)
{
    std::lock_guard lock(m_mutex);
    const auto count = static_cast<std::uint32_t>(inputs.size());
    const std::uint32_t inserted = std::min(count, m_world.key_inputs_inserted.value_or(count));
    m_world.key_inputs.insert(m_world.key_inputs.end(), inputs.begin(), inputs.begin() + inserted);
    return inserted;
}

std::expected<void, std::string> SimDesktop::start_system_program(
    const std::u16string& name, const std::u16string& argument)
{
    std::lock_guard lock(m_mutex);
    if (m_world.program_start_error)
        return std::unexpected(*m_world.program_start_error);
    m_world.started_programs.push_back({ name, argument });
    return {};
}

} // namespace nimbradock::os::sim
