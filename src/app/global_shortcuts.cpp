#include "app/global_shortcuts.h"

#include <algorithm>

#include "app/tray.h"

namespace nimbradock {
namespace {

constexpr std::string_view kNoShortcutSystem = "global shortcuts not available";

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kBlank = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

bool known_action(std::string_view action)
{
    return std::ranges::find(kShortcutActions, action) != kShortcutActions.end();
}

// Brings the dock window forward for the launcher: shown and restored when it was minimised or
// hidden (then it was brought back), focused in every case.
bool bring_dock_forward(DockWindowControl& dock_window)
{
    const bool minimized = dock_window.is_dock_window_minimized().value_or(false);
    const bool hidden = !dock_window.is_dock_window_visible().value_or(true);
    const bool bring_back = minimized || hidden;
    if (bring_back) {
        (void)dock_window.show_dock_window();
        (void)dock_window.restore_dock_window();
    }
    (void)dock_window.focus_dock_window();
    return bring_back;
}

} // namespace

std::expected<void, std::string> ShortcutRegistry::set(
    std::string_view action, const std::optional<std::string>& text, ShortcutSystem* system)
{
    if (!known_action(action))
        return std::unexpected("unknown shortcut action: " + std::string(action));
    std::optional<Shortcut> wanted;
    if (text && !trimmed(*text).empty()) {
        auto parsed = parse_accelerator(trimmed(*text));
        if (!parsed)
            return std::unexpected("invalid shortcut: " + parsed.error());
        wanted = *parsed;
    }

    std::lock_guard lock(m_mutex);
    const auto held = m_bound.find(action);
    if (wanted && held != m_bound.end() && held->second == *wanted)
        return {};
    if (wanted) {
        const bool taken = std::ranges::any_of(m_bound, [&](const auto& entry) { return entry.second == *wanted; });
        if (taken)
            return std::unexpected(std::string("shortcut already used by another action"));
    }
    if (held != m_bound.end()) {
        const Shortcut old = held->second;
        m_bound.erase(held);
        if (system)
            system->unregister_shortcut(old);
    }
    if (!wanted)
        return {};
    if (!system)
        return std::unexpected(std::string(kNoShortcutSystem));
    // Refused: the action stays without a shortcut (its old one is already gone).
    if (auto registered = system->register_shortcut(*wanted); !registered)
        return registered;
    m_bound.emplace(std::string(action), *wanted);
    return {};
}

std::optional<std::string> ShortcutRegistry::action_for(const Shortcut& shortcut) const
{
    std::lock_guard lock(m_mutex);
    const auto found = std::ranges::find_if(m_bound, [&](const auto& entry) { return entry.second == shortcut; });
    if (found == m_bound.end())
        return std::nullopt;
    return found->first;
}

void on_shortcut(const Shortcut& shortcut, KeyState state, const ShortcutTargets& targets)
{
    if (state != KeyState::Pressed)
        return;
    // A copy of the action: the registry's lock is not held while the action runs.
    const std::optional<std::string> action = targets.registry.action_for(shortcut);
    if (!action)
        return;
    if (*action == kLockViewAction) {
        targets.events.emit(kLockViewEvent, nullptr);
    } else if (*action == kToggleDockAction) {
        toggle_dock_window(targets.dock_window);
    } else if (*action == kOpenLauncherAction) {
        const bool brought_back = targets.dock_window && bring_dock_forward(*targets.dock_window);
        targets.events.emit(kOpenLauncherEvent, brought_back);
    }
}

} // namespace nimbradock
