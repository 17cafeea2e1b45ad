// Held call families: a test holds one to find out what the code does while the shell is busy.

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {

void SimDesktop::hold(Calls calls)
{
    std::lock_guard lock(m_gate_mutex);
    m_held[static_cast<int>(calls)] = true;
}

void SimDesktop::release(Calls calls)
{
    {
        std::lock_guard lock(m_gate_mutex);
        m_held[static_cast<int>(calls)] = false;
    }
    m_gate_changed.notify_all();
}

void SimDesktop::wait_for_held_callers(Calls calls, int count)
{
    std::unique_lock lock(m_gate_mutex);
    m_gate_changed.wait(lock, [&] { return m_waiting[static_cast<int>(calls)] >= count; });
}

void SimDesktop::pass_gate(Calls calls)
{
    const int index = static_cast<int>(calls);
    std::unique_lock lock(m_gate_mutex);
    if (!m_held[index])
        return;
    ++m_waiting[index];
    m_gate_changed.notify_all();
    m_gate_changed.wait(lock, [&] { return !m_held[index]; });
    --m_waiting[index];
}

} // namespace nimbradock::os::sim
