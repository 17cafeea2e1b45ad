#pragma once
// The dock window, made from the window table's entry: an undecorated toplevel with a transparent
// background holding the webview that shows the page.

#include <functional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/app_context.h"
#include "shell/window_table.h"

namespace nimbradock::shell::gtk {

class DockWindow final : public DockWindowControl {
public:
    // `on_gone` runs once the window is destroyed, after the hooks' way out.
    DockWindow(const WindowTableEntry& wanted, WebKitWebContext* context, WebKitUserContentManager* manager,
        ShellHooks& hooks, std::function<void()> on_gone);
    ~DockWindow() override;
    DockWindow(const DockWindow&) = delete;
    DockWindow& operator=(const DockWindow&) = delete;

    // Null once the window is gone.
    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

    void load(const std::string& url);
    void show();

    void close_dock_window() override;
    void minimize_dock_window() override;
    std::expected<bool, std::string> is_dock_window_visible() override;
    std::expected<bool, std::string> is_dock_window_minimized() override;
    std::expected<void, std::string> show_dock_window() override;
    std::expected<void, std::string> restore_dock_window() override;
    std::expected<void, std::string> focus_dock_window() override;
    std::expected<void, std::string> set_dock_taskbar_button(TaskbarButton button) override;

private:
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;
    static void on_destroy(GtkWidget* widget, gpointer self) noexcept;
    static void on_scale_factor(GObject* object, GParamSpec* wanted, gpointer self) noexcept;
    void take_way_out() noexcept;

    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    ShellHooks& m_hooks;
    std::function<void()> m_on_gone;
};

} // namespace nimbradock::shell::gtk
