#pragma once
// The three global shortcuts: the view binds key combinations to the dock actions with
// set_shortcut, the registry keeps which action holds which combination and registers it with
// the system, and the press handler acts on presses, directly (showing or hiding the dock) or by
// telling the view through an event.

#include <array>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/accelerator.h"
#include "channel/event_emitter.h"
#include "dock/dock_context.h"

namespace nimbradock {

inline constexpr std::string_view kToggleDockAction = "toggle-dock";
inline constexpr std::string_view kOpenLauncherAction = "open-launcher";
inline constexpr std::string_view kLockViewAction = "lock-view";
inline constexpr std::array kShortcutActions { kToggleDockAction, kOpenLauncherAction, kLockViewAction };

inline constexpr std::string_view kOpenLauncherEvent = "shortcut-open-launcher";
inline constexpr std::string_view kLockViewEvent = "shortcut-lock-view";

// System-wide registration of key combinations, as a shell provides it. Main thread.
class ShortcutSystem {
public:
    virtual ~ShortcutSystem() = default;
    // Fails with the system's text when it refuses (another program holds the combination).
    virtual std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) = 0;
    virtual void unregister_shortcut(const Shortcut& shortcut) = 0;
};

enum class KeyState { Pressed, Released };

// Which action holds which shortcut. Starts empty: nothing is registered until the view asks.
class ShortcutRegistry {
public:
    // set_shortcut: binds `action` to the shortcut `text` names, or unbinds it when the text is
    // missing or blank. `system` registers and unregisters; without one (the command line) a
    // shortcut cannot be bound.
    std::expected<void, std::string> set(
        std::string_view action, const std::optional<std::string>& text, ShortcutSystem* system);

    // The action that holds `shortcut`, if any.
    std::optional<std::string> action_for(const Shortcut& shortcut) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Shortcut, std::less<>> m_bound;
};

// What the press handler acts on.
struct ShortcutTargets {
    ShortcutRegistry& registry;
    EventEmitter& events;
    DockWindowControl* dock_window; // null: no dock window
};

// The press handler: releases do nothing; a press of a bound shortcut runs its action.
void on_shortcut(const Shortcut& shortcut, KeyState state, const ShortcutTargets& targets);

} // namespace nimbradock
