#include "shell/win32/win32_hot_keys.h"

#include <algorithm>

namespace nimbradock::shell::win32 {
namespace {

constexpr int kFirstHotKeyId = 1;
constexpr int kLastHotKeyId = 0xBFFF;

} // namespace

UINT hot_key_modifiers(const Shortcut& shortcut)
{
    UINT bits = MOD_NOREPEAT;
    if ((shortcut.modifiers & modifier::kCtrl) != 0)
        bits |= MOD_CONTROL;
    if ((shortcut.modifiers & modifier::kAlt) != 0)
        bits |= MOD_ALT;
    if ((shortcut.modifiers & modifier::kShift) != 0)
        bits |= MOD_SHIFT;
    if ((shortcut.modifiers & modifier::kSuper) != 0)
        bits |= MOD_WIN;
    return bits;
}

Win32HotKeys::Win32HotKeys(PressHandler on_press)
    : m_on_press(std::move(on_press))
{
}

std::expected<std::unique_ptr<Win32HotKeys>, std::string> Win32HotKeys::create(PressHandler on_press)
{
    std::unique_ptr<Win32HotKeys> keys(new Win32HotKeys(std::move(on_press)));
    auto window = HiddenWindow::create(WindowKind::MessageOnly,
        [raw = keys.get()](UINT message, WPARAM wparam, LPARAM) { return raw->handle(message, wparam); });
    if (!window)
        return std::unexpected(window.error());
    keys->m_window = std::move(*window);
    return keys;
}

Win32HotKeys::~Win32HotKeys()
{
    for (const auto& [id, shortcut] : m_registered)
        UnregisterHotKey(window(), id);
}

std::expected<void, std::string> Win32HotKeys::register_shortcut(const Shortcut& shortcut)
{
    // Applications own the ids 0x0000 to 0xBFFF; the lowest free one is taken, so that binding
    // and unbinding again and again never runs out of them.
    int id = kFirstHotKeyId;
    for (const auto& [used, registered] : m_registered) {
        if (used != id)
            break;
        ++id;
    }
    if (id > kLastHotKeyId)
        return std::unexpected(std::string("too many global shortcuts"));
    if (!RegisterHotKey(window(), id, hot_key_modifiers(shortcut), shortcut.key->virtual_key))
        return std::unexpected(last_error_text());
    m_registered.emplace(id, shortcut);
    return {};
}

void Win32HotKeys::unregister_shortcut(const Shortcut& shortcut)
{
    const auto found = std::ranges::find_if(m_registered, [&](const auto& entry) { return entry.second == shortcut; });
    if (found == m_registered.end())
        return;
    UnregisterHotKey(window(), found->first);
    m_registered.erase(found);
}

std::optional<LRESULT> Win32HotKeys::handle(UINT message, WPARAM wparam)
{
    if (message != WM_HOTKEY)
        return std::nullopt;
    const auto found = m_registered.find(static_cast<int>(wparam));
    if (found != m_registered.end() && m_on_press)
        m_on_press(found->second, KeyState::Pressed);
    return 0;
}

} // namespace nimbradock::shell::win32
