// Shortcut texts as the view sends them, and the reasons a text names no shortcut.

#include <gtest/gtest.h>

#include "app/accelerator.h"

namespace nimbradock {
namespace {

struct Valid {
    const char* text;
    const char* canonical;
    std::uint16_t virtual_key;
    const char* keysym;
};

TEST(Accelerator, TextsTheViewSendsAndEverydayNamesParse)
{
    const Valid rows[] = {
        { "Ctrl+Space", "Ctrl+Space", 0x20, "space" },
        { "Ctrl+Shift+KeyL", "Ctrl+Shift+KeyL", 0x4C, "l" },
        { "Alt+F4", "Alt+F4", 0x73, "F4" },
        { "Ctrl+Alt+Shift+Super+Digit1", "Ctrl+Alt+Shift+Super+Digit1", 0x31, "1" },
        { "F24", "F24", 0x87, "F24" },
        { "Super+ArrowUp", "Super+ArrowUp", 0x26, "Up" },
        { "Ctrl+Numpad7", "Ctrl+Numpad7", 0x67, "KP_7" },
        { "Ctrl+Backquote", "Ctrl+Backquote", 0xC0, "grave" },
        { "Ctrl+Quote", "Ctrl+Quote", 0xDE, "apostrophe" },
        // Modifiers in any order and under their other names, any letter case, blanks around
        // the parts; single letters and digits, and a few everyday key names.
        { "shift+ctrl+l", "Ctrl+Shift+KeyL", 0x4C, "l" },
        { " Control + Alt + Delete ", "Ctrl+Alt+Delete", 0x2E, "Delete" },
        { "Win+Esc", "Super+Escape", 0x1B, "Escape" },
        { "Meta+Option+PgDn", "Alt+Super+PageDown", 0x22, "Next" },
        { "CommandOrControl+9", "Ctrl+Digit9", 0x39, "9" },
        { "Ctrl+/", "Ctrl+Slash", 0xBF, "slash" },
    };
    for (const Valid& row : rows) {
        const auto parsed = parse_accelerator(row.text);
        ASSERT_TRUE(parsed) << row.text << ": " << parsed.error();
        EXPECT_EQ(accelerator_text(*parsed), row.canonical) << row.text;
        EXPECT_EQ(parsed->key->virtual_key, row.virtual_key) << row.text;
        EXPECT_EQ(parsed->key->keysym, row.keysym) << row.text;
    }
}

TEST(Accelerator, EqualCombinationsWrittenDifferentlyAreEqual)
{
    EXPECT_EQ(*parse_accelerator("Ctrl+Shift+KeyL"), *parse_accelerator("shift+control+L"));
    EXPECT_FALSE(*parse_accelerator("Ctrl+KeyL") == *parse_accelerator("Ctrl+Shift+KeyL"));
    EXPECT_FALSE(*parse_accelerator("Ctrl+KeyL") == *parse_accelerator("Ctrl+KeyK"));
}

TEST(Accelerator, EachFaultHasItsReason)
{
    const std::pair<const char*, const char*> rows[] = {
        { "", "the shortcut is empty" },
        { "Ctrl+", "\"Ctrl+\" has an empty part between \"+\" signs" },
        { "Ctrl++KeyA", "\"Ctrl++KeyA\" has an empty part between \"+\" signs" },
        { "Ctrl+Shift", "\"Ctrl+Shift\" has modifiers but no key" },
        { "Ctrl+Hyper", "unknown key \"Hyper\"" },
        { "Ctrl+KeyAA", "unknown key \"KeyAA\"" },
        { "Ctrl+Ctrl+KeyA", "the modifier \"Ctrl\" is given twice" },
        { "Control+Ctrl+KeyA", "the modifier \"Ctrl\" is given twice" },
        { "KeyA+Ctrl", "the modifier \"Ctrl\" comes after the key \"KeyA\"; the key goes last" },
        { "Ctrl+KeyA+KeyB", "more than one key: \"KeyA\" and \"KeyB\"" },
    };
    for (const auto& [text, reason] : rows) {
        const auto parsed = parse_accelerator(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), reason) << text;
    }
}

} // namespace
} // namespace nimbradock
