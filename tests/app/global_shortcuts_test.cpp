// The shortcut registry's rules with a system registration that records what it was asked, and
// the press handler's actions.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../dock/fake_dock_window.h"
#include "app/global_shortcuts.h"

namespace nimbradock {
namespace {

// The system's registration: refuses the combinations in `held_elsewhere`, as when another
// program holds them.
struct FakeShortcutSystem : ShortcutSystem {
    std::set<std::string> held_elsewhere;
    std::set<std::string> registered;
    std::vector<std::string> calls;

    std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) override
    {
        const std::string text = accelerator_text(shortcut);
        calls.push_back("register " + text);
        if (held_elsewhere.contains(text))
            return std::unexpected("the hot key " + text + " is already registered");
        registered.insert(text);
        return {};
    }
    void unregister_shortcut(const Shortcut& shortcut) override
    {
        const std::string text = accelerator_text(shortcut);
        calls.push_back("unregister " + text);
        registered.erase(text);
    }
};

struct Step {
    const char* action;
    std::optional<std::string> shortcut;
    const char* error; // "" for success
    std::vector<std::string> system_calls; // what this step asked of the system
};

// One registry goes through the rows in order; each row states its answer and what it asked of
// the system.
TEST(ShortcutRegistry, RulesInOrder)
{
    FakeShortcutSystem system;
    system.held_elsewhere = { "Ctrl+Alt+Delete" };
    ShortcutRegistry registry;
    const Step steps[] = {
        { "open-launcher", "Ctrl+Space", "", { "register Ctrl+Space" } },
        { "open-launcher", "ctrl + space", "", {} }, // the same again: nothing touches the system
        { "lock-view", "Ctrl+Space", "shortcut already used by another action", {} },
        { "lock-view", "Ctrl+KeyL", "", { "register Ctrl+KeyL" } },
        { "open-launcher", "Ctrl+Shift+Space", "", { "unregister Ctrl+Space", "register Ctrl+Shift+Space" } },
        // Moving a shortcut takes two calls: clear it on the old action, set it on the new one.
        { "open-launcher", std::nullopt, "", { "unregister Ctrl+Shift+Space" } },
        { "toggle-dock", "Ctrl+Shift+Space", "", { "register Ctrl+Shift+Space" } },
        { "toggle-dock", "   ", "", { "unregister Ctrl+Shift+Space" } },
        { "toggle-dock", "", "", {} },
        { "pin-window", "Ctrl+KeyP", "unknown shortcut action: pin-window", {} },
        { "toggle-dock", "Ctrl+Hyper", "invalid shortcut: unknown key \"Hyper\"", {} },
        // Refused by the system: the old shortcut is already gone and the action is left unbound.
        { "lock-view", "Ctrl+Alt+Delete", "the hot key Ctrl+Alt+Delete is already registered",
            { "unregister Ctrl+KeyL", "register Ctrl+Alt+Delete" } },
        { "open-launcher", "Ctrl+KeyL", "", { "register Ctrl+KeyL" } },
    };
    for (const Step& step : steps) {
        system.calls.clear();
        const auto done = registry.set(step.action, step.shortcut, &system);
        const std::string where = std::string(step.action) + " " + step.shortcut.value_or("(none)");
        EXPECT_EQ(done ? "" : done.error(), step.error) << where;
        EXPECT_EQ(system.calls, step.system_calls) << where;
    }
    EXPECT_EQ(system.registered, (std::set<std::string> { "Ctrl+KeyL" }));
    EXPECT_EQ(registry.action_for(*parse_accelerator("Ctrl+KeyL")), "open-launcher");
    EXPECT_EQ(registry.action_for(*parse_accelerator("Ctrl+Alt+Delete")), std::nullopt);
}

TEST(ShortcutRegistry, WithoutASystemRegistrationNothingBindsButTheRulesStillAnswer)
{
    ShortcutRegistry registry;
    EXPECT_EQ(registry.set("lock-view", "Ctrl+KeyL", nullptr).error(), "global shortcuts not available");
    EXPECT_EQ(registry.set("lock-view", "Ctrl+", nullptr).error(),
        "invalid shortcut: \"Ctrl+\" has an empty part between \"+\" signs");
    EXPECT_TRUE(registry.set("lock-view", std::nullopt, nullptr));
    EXPECT_EQ(registry.action_for(*parse_accelerator("Ctrl+KeyL")), std::nullopt);
}

class PressHandler : public ::testing::Test {
protected:
    PressHandler()
    {
        for (auto [action, text] : { std::pair { "toggle-dock", "Ctrl+KeyD" }, { "open-launcher", "Ctrl+Space" },
                 { "lock-view", "Ctrl+KeyL" } })
            EXPECT_TRUE(registry.set(action, std::string(text), &system));
    }

    void press(const char* text, KeyState state = KeyState::Pressed, DockWindowControl* window = nullptr)
    {
        on_shortcut(*parse_accelerator(text), state, { registry, events, window ? window : &dock });
    }

    FakeShortcutSystem system;
    ShortcutRegistry registry;
    std::vector<std::string> emitted;
    CallbackEmitter events { [this](std::string_view event, const Json& payload) {
        emitted.push_back(std::string(event) + " " + payload.dump());
    } };
    testing::FakeDockWindow dock;
};

TEST_F(PressHandler, LockViewTellsThePageOnPressOnly)
{
    press("Ctrl+KeyL", KeyState::Released);
    EXPECT_TRUE(emitted.empty());
    press("Ctrl+KeyL");
    EXPECT_EQ(emitted, (std::vector<std::string> { "shortcut-lock-view null" }));
    EXPECT_TRUE(dock.calls.empty());
}

TEST_F(PressHandler, AnUnboundCombinationDoesNothing)
{
    press("Ctrl+KeyQ");
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(dock.calls.empty());
}

TEST_F(PressHandler, ToggleDockMinimisesAShownDockAndBringsAMinimisedOneBack)
{
    press("Ctrl+KeyD");
    EXPECT_TRUE(dock.minimized);
    press("Ctrl+KeyD");
    EXPECT_FALSE(dock.minimized);
    EXPECT_TRUE(dock.focused);
    EXPECT_TRUE(emitted.empty());
}

TEST_F(PressHandler, OpenLauncherSaysWhetherTheDockHadToBeBroughtBack)
{
    press("Ctrl+Space");
    EXPECT_EQ(dock.calls, (std::vector<std::string> { "is_minimized", "is_visible", "focus" }))
        << "a dock already in front is only focused";
    dock.calls.clear();
    dock.minimized = true;
    dock.focused = false;
    press("Ctrl+Space");
    EXPECT_EQ(dock.calls, (std::vector<std::string> { "is_minimized", "is_visible", "show", "restore", "focus" }));
    dock.visible = false;
    dock.failing = { "is_minimized", "show" }; // unreadable counts as not minimised; failures go on
    press("Ctrl+Space");
    EXPECT_FALSE(dock.visible);
    EXPECT_TRUE(dock.focused);
    EXPECT_EQ(emitted,
        (std::vector<std::string> {
            "shortcut-open-launcher false", "shortcut-open-launcher true", "shortcut-open-launcher true" }));
}

TEST_F(PressHandler, OpenLauncherWithoutADockWindowSendsFalse)
{
    on_shortcut(*parse_accelerator("Ctrl+Space"), KeyState::Pressed, { registry, events, nullptr });
    EXPECT_EQ(emitted, (std::vector<std::string> { "shortcut-open-launcher false" }));
}

} // namespace
} // namespace nimbradock
