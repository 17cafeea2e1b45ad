#pragma once
// Global shortcuts on X11: each registered shortcut is a key grab on the root window (through
// libkeybinder-3.0); a press of a grabbed combination reaches the press handler on the main
// thread. Keybinder reports presses only, so a release never arrives (the handler ignores
// releases anyway).

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/global_shortcuts.h"

namespace nimbradock::shell::gtk {

class KeyGrabs final : public ShortcutSystem {
public:
    using PressHandler = std::function<void(const Shortcut&, KeyState)>;

    // Fails where key grabs cannot work (no X11 display). Main thread, after gtk_init.
    static std::expected<std::unique_ptr<KeyGrabs>, std::string> create(PressHandler on_press);
    ~KeyGrabs() override;
    KeyGrabs(const KeyGrabs&) = delete;
    KeyGrabs& operator=(const KeyGrabs&) = delete;

    std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) override;
    void unregister_shortcut(const Shortcut& shortcut) override;

private:
    struct Grab;
    explicit KeyGrabs(PressHandler on_press);
    static void on_key(const char* keystring, void* data) noexcept;

    PressHandler m_on_press;
    std::map<std::string, std::unique_ptr<Grab>> m_grabs; // by keystring
};

// The keystring keybinder takes for `shortcut`: "<Ctrl><Shift>l".
std::string keybinder_keystring(const Shortcut& shortcut);

} // namespace nimbradock::shell::gtk
