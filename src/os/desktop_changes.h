#pragma once
// Changes of the desktop as a whole that the dock session reacts to: the displays changed, a
// work area changed, the taskbar's shell started again, the machine woke up. Each backend tells
// them as they reach it: on Windows the dock window's message handler feeds them in (from
// WM_DISPLAYCHANGE, WM_SETTINGCHANGE with SPI_SETWORKAREA, the shell's "TaskbarCreated" message
// and WM_POWERBROADCAST's resume notices); the simulated desktop tells those its world goes
// through; an X11 backend would tell them from RandR and property notices.

#include <functional>
#include <memory>
#include <mutex>

namespace nimbradock::os {

enum class DesktopChange {
    DisplayChanged, // monitors came, went, moved or changed resolution or DPI
    WorkAreaChanged, // the part of a monitor left to windows changed (a taskbar or app bar moved)
    TaskbarRestarted, // the taskbar's shell started again; app-bar registrations are gone
    Resumed, // the machine woke from sleep or hibernation
};

// What a backend hands a change to. Called on the thread that noticed the change (the dock
// window's thread on Windows, the thread that changed the simulated world); keep it short.
using DesktopChangeListener = std::function<void(DesktopChange)>;

class DesktopChanges {
public:
    virtual ~DesktopChanges() = default;
    // From now on, changes go to `listener`: one listener at a time, an empty one stops them.
    // A change already on its way may still reach the listener set before.
    virtual void set_change_listener(DesktopChangeListener listener) = 0;
};

// The listener slot a backend keeps: setting it and telling it may happen on different threads,
// and the listener is called outside the slot's lock, so it may set another listener.
class ChangeListenerSlot {
public:
    void set(DesktopChangeListener listener);
    // Tells the listener of the moment, if there is one.
    void tell(DesktopChange change) const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const DesktopChangeListener> m_listener; // guarded by m_mutex
};

} // namespace nimbradock::os
