// Tray mode, the show-or-hide operation and the tray's icon and menu events, with a tray and a
// dock window that record what they were asked.

#include <gtest/gtest.h>

#include "../dock/fake_dock_window.h"
#include "app/tray.h"

namespace nimbradock {
namespace {

struct FakeTray : TrayIcon {
    TrayMenuLabels labels;
    bool visible = false;
    std::optional<std::string> fails; // the operation that fails: "menu" or "visible"

    std::expected<void, std::string> set_menu(const TrayMenuLabels& wanted) override
    {
        if (fails == "menu")
            return std::unexpected(std::string("menu refused"));
        labels = wanted;
        return {};
    }
    std::expected<void, std::string> set_visible(bool wanted) override
    {
        if (fails == "visible")
            return std::unexpected(std::string("icon refused"));
        visible = wanted;
        return {};
    }
};

struct QuitCounter : TrayQuit {
    int quits = 0;
    void quit() override { ++quits; }
};

TEST(TrayMode, ShowsTheIconAndRemovesTheTaskbarButtonAndBack)
{
    FakeTray tray;
    testing::FakeDockWindow dock;
    ASSERT_TRUE(set_tray_mode(&tray, &dock, true, "Ẩn / hiện Dock", "Thoát"));
    EXPECT_TRUE(tray.visible);
    EXPECT_EQ(dock.taskbar, TaskbarButton::Removed);
    EXPECT_EQ(tray.labels.toggle_dock, "Ẩn / hiện Dock");
    EXPECT_EQ(tray.labels.quit, "Thoát");
    // One label alone keeps the menu but still changes the icon and the taskbar button.
    ASSERT_TRUE(set_tray_mode(&tray, &dock, false, "Show / hide Dock", std::nullopt));
    EXPECT_FALSE(tray.visible);
    EXPECT_EQ(dock.taskbar, TaskbarButton::Shown);
    EXPECT_EQ(tray.labels.toggle_dock, "Ẩn / hiện Dock");
}

TEST(TrayMode, FailuresAnswerTheirText)
{
    testing::FakeDockWindow dock;
    EXPECT_EQ(set_tray_mode(nullptr, &dock, true, "a", "b").error(), "tray not available");
    EXPECT_TRUE(dock.calls.empty());

    FakeTray tray;
    tray.fails = "menu";
    EXPECT_EQ(set_tray_mode(&tray, &dock, true, "a", "b").error(), "menu refused");
    EXPECT_FALSE(tray.visible) << "a failed menu stops the command";
    EXPECT_TRUE(set_tray_mode(&tray, &dock, true, std::nullopt, std::nullopt)) << "no labels, no new menu";
    tray.fails = "visible";
    EXPECT_EQ(set_tray_mode(&tray, &dock, false, std::nullopt, std::nullopt).error(), "icon refused");
    tray.fails.reset();
    dock.failing = { "taskbar_button_shown" };
    EXPECT_EQ(set_tray_mode(&tray, &dock, false, std::nullopt, std::nullopt).error(), "taskbar_button_shown failed");
    EXPECT_TRUE(set_tray_mode(&tray, nullptr, true, std::nullopt, std::nullopt)) << "no dock window, no button";
}

TEST(TrayMenu, TheToggleItemASeparatorAndQuit)
{
    const auto menu = tray_menu({});
    ASSERT_EQ(menu.size(), 3U);
    EXPECT_EQ(menu[0].id, "tray-toggle-dock");
    EXPECT_EQ(menu[0].label, "Show / hide Dock");
    EXPECT_TRUE(menu[1].separator());
    EXPECT_EQ(menu[2].id, "tray-quit");
    EXPECT_EQ(menu[2].label, "Quit");
}

TEST(TrayEvents, OnlyALeftClickReleasedTogglesTheDock)
{
    testing::FakeDockWindow dock;
    const TrayIconEvent ignored[] = {
        { TrayEventKind::Click, MouseButton::Left, ButtonState::Down },
        { TrayEventKind::Click, MouseButton::Right, ButtonState::Up },
        { TrayEventKind::Click, MouseButton::Middle, ButtonState::Up },
        { TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up },
        { TrayEventKind::Enter, MouseButton::Left, ButtonState::Up },
        { TrayEventKind::Move, MouseButton::Left, ButtonState::Up },
        { TrayEventKind::Leave, MouseButton::Left, ButtonState::Up },
    };
    for (const TrayIconEvent& event : ignored)
        on_tray_icon_event(event, &dock);
    EXPECT_TRUE(dock.calls.empty());
    on_tray_icon_event({ TrayEventKind::Click, MouseButton::Left, ButtonState::Up }, &dock);
    EXPECT_TRUE(dock.minimized);
    on_tray_icon_event({ TrayEventKind::Click, MouseButton::Left, ButtonState::Up }, &dock);
    EXPECT_FALSE(dock.minimized);
    EXPECT_TRUE(dock.focused);
}

TEST(TrayEvents, MenuItemsToggleOrQuit)
{
    testing::FakeDockWindow dock;
    QuitCounter quit;
    on_tray_menu_item("tray-toggle-dock", &dock, quit);
    EXPECT_TRUE(dock.minimized);
    on_tray_menu_item("something-else", &dock, quit);
    EXPECT_EQ(quit.quits, 0);
    on_tray_menu_item("tray-quit", &dock, quit);
    EXPECT_EQ(quit.quits, 1);
}

TEST(ToggleDock, AHiddenOrMinimisedDockIsShownRestoredAndFocusedEachStepTried)
{
    testing::FakeDockWindow dock;
    dock.visible = false;
    dock.failing = { "show" };
    toggle_dock_window(&dock);
    EXPECT_EQ(dock.calls, (std::vector<std::string> { "is_minimized", "is_visible", "show", "restore", "focus" }));
    // Unreadable states count as not minimised and visible: the dock is minimised.
    dock.calls.clear();
    dock.failing = { "is_minimized", "is_visible" };
    toggle_dock_window(&dock);
    EXPECT_EQ(dock.calls, (std::vector<std::string> { "is_minimized", "is_visible", "minimize" }));
    toggle_dock_window(nullptr);
}

} // namespace
} // namespace nimbradock
