#pragma once
// Shortcut texts as the view sends them: modifier names, then one key, joined by "+", for example
// "Ctrl+Space", "Ctrl+Shift+KeyL" or "Alt+F4". Keys are named by the keyboard event's physical
// key code ("KeyL", "Digit1", "ArrowUp", "Numpad1", "Backquote", ...); a few everyday names are
// accepted too ("L", "1", "Esc", "Up"). Names are compared without regard to letter case.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace nimbradock {

namespace modifier {
inline constexpr std::uint8_t kCtrl = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kShift = 4;
inline constexpr std::uint8_t kSuper = 8;
} // namespace modifier

// One key a shortcut can end in, with what each platform calls it.
struct KeyInfo {
    std::string_view code; // the keyboard event's key code name: "KeyL"
    std::uint16_t virtual_key; // Windows virtual-key code: 0x4C
    std::string_view keysym; // X11 keysym name: "l"
};

// A parsed shortcut: two are the same combination when modifiers and key are equal.
struct Shortcut {
    std::uint8_t modifiers = 0; // modifier:: bits
    const KeyInfo* key = nullptr; // an entry of the key table, never null once parsed

    friend bool operator==(const Shortcut& a, const Shortcut& b)
    {
        return a.modifiers == b.modifiers && a.key == b.key;
    }
};

// The shortcut `text` names, or the reason it names none.
std::expected<Shortcut, std::string> parse_accelerator(std::string_view text);

// The shortcut written the way the view writes it: "Ctrl+Alt+Shift+Super+KeyL", modifiers in
// that order.
std::string accelerator_text(const Shortcut& shortcut);

} // namespace nimbradock
