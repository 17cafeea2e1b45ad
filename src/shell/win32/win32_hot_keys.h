#pragma once
// Global shortcuts on Windows: RegisterHotKey on a message-only window of its own; WM_HOTKEY
// reaches the press handler on the thread that created it. The system reports presses only.

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/global_shortcuts.h"
#include "shell/win32/hidden_window.h"

namespace nimbradock::shell::win32 {

class Win32HotKeys final : public ShortcutSystem {
public:
    using PressHandler = std::function<void(const Shortcut&, KeyState)>;

    static std::expected<std::unique_ptr<Win32HotKeys>, std::string> create(PressHandler on_press);
    ~Win32HotKeys() override;
    Win32HotKeys(const Win32HotKeys&) = delete;
    Win32HotKeys& operator=(const Win32HotKeys&) = delete;

    // The system's text when it refuses ("Hot key is already registered.").
    std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) override;
    void unregister_shortcut(const Shortcut& shortcut) override;

    HWND window() const { return m_window ? m_window->handle() : nullptr; }

private:
    explicit Win32HotKeys(PressHandler on_press);
    std::optional<LRESULT> handle(UINT message, WPARAM wparam);

    PressHandler m_on_press;
    std::map<int, Shortcut> m_registered; // by hot-key id, in order
    std::unique_ptr<HiddenWindow> m_window;
};

// MOD_ bits for the shortcut's modifiers, with MOD_NOREPEAT: a held combination fires once.
UINT hot_key_modifiers(const Shortcut& shortcut);

} // namespace nimbradock::shell::win32
