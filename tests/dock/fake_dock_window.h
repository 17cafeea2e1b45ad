#pragma once
// A dock window as a shell would hold it: visible or not, minimised or not, with or without a
// taskbar button. Records every call in order; any operation can be made to fail.

#include <expected>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dock/dock_context.h"

namespace nimbradock::testing {

struct FakeDockWindow : DockWindowControl {
    bool visible = true;
    bool minimized = false;
    bool focused = false;
    TaskbarButton taskbar = TaskbarButton::Shown;
    std::set<std::string> failing; // names of the operations that fail
    std::vector<std::string> calls;
    std::function<void()> on_close;

    std::expected<void, std::string> step(const std::string& name, const std::function<void()>& change)
    {
        calls.push_back(name);
        if (failing.contains(name))
            return std::unexpected(name + " failed");
        change();
        return {};
    }
    template<typename T> std::expected<T, std::string> ask(const std::string& name, T value)
    {
        calls.push_back(name);
        if (failing.contains(name))
            return std::unexpected(name + " failed");
        return value;
    }

    void close_dock_window() override
    {
        calls.push_back("close");
        if (on_close)
            on_close();
    }
    void minimize_dock_window() override
    {
        (void)step("minimize", [this] {
            minimized = true;
            focused = false;
        });
    }
    std::expected<bool, std::string> is_dock_window_visible() override { return ask("is_visible", visible); }
    std::expected<bool, std::string> is_dock_window_minimized() override { return ask("is_minimized", minimized); }
    std::expected<void, std::string> show_dock_window() override
    {
        return step("show", [this] { visible = true; });
    }
    std::expected<void, std::string> restore_dock_window() override
    {
        return step("restore", [this] { minimized = false; });
    }
    std::expected<void, std::string> focus_dock_window() override
    {
        return step("focus", [this] { focused = true; });
    }
    std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton button) override
    {
        return step(button == TaskbarButton::Shown ? "taskbar_button_shown" : "taskbar_button_removed",
            [this, button] { taskbar = button; });
    }
    std::expected<void, std::string> hide_dock_window() override
    {
        return step("hide", [this] { visible = false; });
    }
    std::expected<void, std::string> move_dock_window(int x, int y) override
    {
        return step("move " + std::to_string(x) + "," + std::to_string(y), [] {});
    }
    std::expected<void, std::string> resize_dock_window(int width, int height) override
    {
        return step("resize " + std::to_string(width) + "x" + std::to_string(height), [] {});
    }
    std::expected<void, std::string> keep_dock_window_above(bool above) override
    {
        return step(above ? "above" : "not above", [] {});
    }
    std::expected<void, std::string> let_clicks_through_dock_window(bool through) override
    {
        return step(through ? "click-through" : "clickable", [] {});
    }
};

} // namespace nimbradock::testing
