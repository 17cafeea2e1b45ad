#include "app/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace nimbradock {
namespace {

// Every key a shortcut can end in. Letter and digit keys are named by their place on a US
// layout, as the keyboard event's key code is.
constexpr std::array<KeyInfo, 114> kKeys { {
    { "KeyA", 0x41, "a" },
    { "KeyB", 0x42, "b" },
    { "KeyC", 0x43, "c" },
    { "KeyD", 0x44, "d" },
    { "KeyE", 0x45, "e" },
    { "KeyF", 0x46, "f" },
    { "KeyG", 0x47, "g" },
    { "KeyH", 0x48, "h" },
    { "KeyI", 0x49, "i" },
    { "KeyJ", 0x4A, "j" },
    { "KeyK", 0x4B, "k" },
    { "KeyL", 0x4C, "l" },
    { "KeyM", 0x4D, "m" },
    { "KeyN", 0x4E, "n" },
    { "KeyO", 0x4F, "o" },
    { "KeyP", 0x50, "p" },
    { "KeyQ", 0x51, "q" },
    { "KeyR", 0x52, "r" },
    { "KeyS", 0x53, "s" },
    { "KeyT", 0x54, "t" },
    { "KeyU", 0x55, "u" },
    { "KeyV", 0x56, "v" },
    { "KeyW", 0x57, "w" },
    { "KeyX", 0x58, "x" },
    { "KeyY", 0x59, "y" },
    { "KeyZ", 0x5A, "z" },
    { "Digit0", 0x30, "0" },
    { "Digit1", 0x31, "1" },
    { "Digit2", 0x32, "2" },
    { "Digit3", 0x33, "3" },
    { "Digit4", 0x34, "4" },
    { "Digit5", 0x35, "5" },
    { "Digit6", 0x36, "6" },
    { "Digit7", 0x37, "7" },
    { "Digit8", 0x38, "8" },
    { "Digit9", 0x39, "9" },
    { "F1", 0x70, "F1" },
    { "F2", 0x71, "F2" },
    { "F3", 0x72, "F3" },
    { "F4", 0x73, "F4" },
    { "F5", 0x74, "F5" },
    { "F6", 0x75, "F6" },
    { "F7", 0x76, "F7" },
    { "F8", 0x77, "F8" },
    { "F9", 0x78, "F9" },
    { "F10", 0x79, "F10" },
    { "F11", 0x7A, "F11" },
    { "F12", 0x7B, "F12" },
    { "F13", 0x7C, "F13" },
    { "F14", 0x7D, "F14" },
    { "F15", 0x7E, "F15" },
    { "F16", 0x7F, "F16" },
    { "F17", 0x80, "F17" },
    { "F18", 0x81, "F18" },
    { "F19", 0x82, "F19" },
    { "F20", 0x83, "F20" },
    { "F21", 0x84, "F21" },
    { "F22", 0x85, "F22" },
    { "F23", 0x86, "F23" },
    { "F24", 0x87, "F24" },
    { "Numpad0", 0x60, "KP_0" },
    { "Numpad1", 0x61, "KP_1" },
    { "Numpad2", 0x62, "KP_2" },
    { "Numpad3", 0x63, "KP_3" },
    { "Numpad4", 0x64, "KP_4" },
    { "Numpad5", 0x65, "KP_5" },
    { "Numpad6", 0x66, "KP_6" },
    { "Numpad7", 0x67, "KP_7" },
    { "Numpad8", 0x68, "KP_8" },
    { "Numpad9", 0x69, "KP_9" },
    { "NumpadMultiply", 0x6A, "KP_Multiply" },
    { "NumpadAdd", 0x6B, "KP_Add" },
    { "NumpadSubtract", 0x6D, "KP_Subtract" },
    { "NumpadDecimal", 0x6E, "KP_Decimal" },
    { "NumpadDivide", 0x6F, "KP_Divide" },
    { "Space", 0x20, "space" },
    { "Enter", 0x0D, "Return" },
    { "Tab", 0x09, "Tab" },
    { "Escape", 0x1B, "Escape" },
    { "Backspace", 0x08, "BackSpace" },
    { "Delete", 0x2E, "Delete" },
    { "Insert", 0x2D, "Insert" },
    { "Home", 0x24, "Home" },
    { "End", 0x23, "End" },
    { "PageUp", 0x21, "Prior" },
    { "PageDown", 0x22, "Next" },
    { "ArrowUp", 0x26, "Up" },
    { "ArrowDown", 0x28, "Down" },
    { "ArrowLeft", 0x25, "Left" },
    { "ArrowRight", 0x27, "Right" },
    { "Backquote", 0xC0, "grave" },
    { "Minus", 0xBD, "minus" },
    { "Equal", 0xBB, "equal" },
    { "BracketLeft", 0xDB, "bracketleft" },
    { "BracketRight", 0xDD, "bracketright" },
    { "Backslash", 0xDC, "backslash" },
    { "Semicolon", 0xBA, "semicolon" },
    { "Quote", 0xDE, "apostrophe" },
    { "Comma", 0xBC, "comma" },
    { "Period", 0xBE, "period" },
    { "Slash", 0xBF, "slash" },
    { "PrintScreen", 0x2C, "Print" },
    { "ScrollLock", 0x91, "Scroll_Lock" },
    { "Pause", 0x13, "Pause" },
    { "CapsLock", 0x14, "Caps_Lock" },
    { "NumLock", 0x90, "Num_Lock" },
    { "ContextMenu", 0x5D, "Menu" },
    { "AudioVolumeMute", 0xAD, "XF86AudioMute" },
    { "AudioVolumeDown", 0xAE, "XF86AudioLowerVolume" },
    { "AudioVolumeUp", 0xAF, "XF86AudioRaiseVolume" },
    { "MediaTrackNext", 0xB0, "XF86AudioNext" },
    { "MediaTrackPrevious", 0xB1, "XF86AudioPrev" },
    { "MediaStop", 0xB2, "XF86AudioStop" },
    { "MediaPlayPause", 0xB3, "XF86AudioPlay" },
} };

// Everyday names for keys, besides the key code names and single letters and digits.
struct KeyAlias {
    std::string_view name;
    std::string_view code;
};

constexpr std::array<KeyAlias, 23> kKeyAliases { {
    { "Esc", "Escape" },
    { "Return", "Enter" },
    { "Del", "Delete" },
    { "Ins", "Insert" },
    { "PgUp", "PageUp" },
    { "PgDn", "PageDown" },
    { "Up", "ArrowUp" },
    { "Down", "ArrowDown" },
    { "Left", "ArrowLeft" },
    { "Right", "ArrowRight" },
    { "PrtSc", "PrintScreen" },
    { "Menu", "ContextMenu" },
    { "`", "Backquote" },
    { "-", "Minus" },
    { "=", "Equal" },
    { "[", "BracketLeft" },
    { "]", "BracketRight" },
    { "\\", "Backslash" },
    { ";", "Semicolon" },
    { "'", "Quote" },
    { ",", "Comma" },
    { ".", "Period" },
    { "/", "Slash" },
} };

struct ModifierName {
    std::string_view name;
    std::uint8_t bit;
};

constexpr std::array<ModifierName, 12> kModifierNames { {
    { "Ctrl", modifier::kCtrl },
    { "Control", modifier::kCtrl },
    { "CmdOrCtrl", modifier::kCtrl },
    { "CommandOrControl", modifier::kCtrl },
    { "Alt", modifier::kAlt },
    { "Option", modifier::kAlt },
    { "Shift", modifier::kShift },
    { "Super", modifier::kSuper },
    { "Meta", modifier::kSuper },
    { "Win", modifier::kSuper },
    { "Cmd", modifier::kSuper },
    { "Command", modifier::kSuper },
} };

// The canonical names, in the order a shortcut text lists them.
constexpr std::array<ModifierName, 4> kModifierOrder { {
    { "Ctrl", modifier::kCtrl },
    { "Alt", modifier::kAlt },
    { "Shift", modifier::kShift },
    { "Super", modifier::kSuper },
} };

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

const KeyInfo* key_by_code(std::string_view code)
{
    const auto found = std::ranges::find_if(kKeys, [&](const KeyInfo& key) { return same_name(key.code, code); });
    return found == kKeys.end() ? nullptr : &*found;
}

const KeyInfo* find_key(std::string_view name)
{
    if (const KeyInfo* key = key_by_code(name))
        return key;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return key_by_code(std::string("Key") + name[0]);
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return key_by_code(std::string("Digit") + name[0]);
    const auto alias = std::ranges::find_if(kKeyAliases, [&](const KeyAlias& a) { return same_name(a.name, name); });
    return alias == kKeyAliases.end() ? nullptr : key_by_code(alias->code);
}

std::optional<std::uint8_t> find_modifier(std::string_view name)
{
    const auto found
        = std::ranges::find_if(kModifierNames, [&](const ModifierName& m) { return same_name(m.name, name); });
    if (found == kModifierNames.end())
        return std::nullopt;
    return found->bit;
}

std::string quoted(std::string_view text)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "literal" + string.
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

} // namespace

std::expected<Shortcut, std::string> parse_accelerator(std::string_view text)
{
    const std::string_view whole = trimmed(text);
    if (whole.empty())
        return std::unexpected(std::string("the shortcut is empty"));
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t plus = whole.find('+', start);
        parts.push_back(trimmed(whole.substr(start, plus == std::string_view::npos ? whole.npos : plus - start)));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    Shortcut shortcut;
    for (std::string_view part : parts) {
        if (part.empty())
            return std::unexpected(quoted(whole) + " has an empty part between \"+\" signs");
        if (const auto bit = find_modifier(part)) {
            if (shortcut.key)
                return std::unexpected("the modifier " + quoted(part) + " comes after the key "
                    + quoted(shortcut.key->code) + "; the key goes last");
            if ((shortcut.modifiers & *bit) != 0)
                return std::unexpected("the modifier " + quoted(part) + " is given twice");
            shortcut.modifiers |= *bit;
            continue;
        }
        const KeyInfo* key = find_key(part);
        if (!key)
            return std::unexpected("unknown key " + quoted(part));
        if (shortcut.key)
            return std::unexpected("more than one key: " + quoted(shortcut.key->code) + " and " + quoted(key->code));
        shortcut.key = key;
    }
    if (!shortcut.key)
        return std::unexpected(quoted(whole) + " has modifiers but no key");
    return shortcut;
}

std::string accelerator_text(const Shortcut& shortcut)
{
    std::string text;
    for (const ModifierName& m : kModifierOrder) {
        if ((shortcut.modifiers & m.bit) != 0) {
            text += m.name;
            text += '+';
        }
    }
    if (shortcut.key)
        text += shortcut.key->code;
    return text;
}

} // namespace nimbradock
