#include "os/desktop_changes.h"

namespace nimbradock::os {

void ChangeListenerSlot::set(DesktopChangeListener listener)
{
    auto held = listener ? std::make_shared<const DesktopChangeListener>(std::move(listener)) : nullptr;
    std::lock_guard lock(m_mutex);
    m_listener = std::move(held);
}

void ChangeListenerSlot::tell(DesktopChange change) const
{
    std::shared_ptr<const DesktopChangeListener> listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        (*listener)(change);
}

} // namespace nimbradock::os
