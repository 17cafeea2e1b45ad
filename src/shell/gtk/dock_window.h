#pragma once
// The dock window, made from the window table's entry: an undecorated toplevel with a transparent
// background holding the webview that shows the page.

#include <functional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "session/dock_session.h"
#include "shell/window_table.h"

namespace nimbradock::shell::gtk {

class DockWindow final : public DockWindowControl {
public:
    // The window reports its close and scale to `session`; `on_gone` runs once the window is
    // destroyed, after the session's way out.
    DockWindow(const WindowTableEntry& wanted, WebKitWebContext* context, WebKitUserContentManager* manager,
        session::DockSession& session, std::function<void()> on_gone);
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
    std::expected<void, std::string> hide_dock_window() override;
    std::expected<void, std::string> move_dock_window(int x, int y) override;
    std::expected<void, std::string> resize_dock_window(int width, int height) override;
    std::expected<void, std::string> keep_dock_window_above(bool above) override;
    std::expected<void, std::string> let_clicks_through_dock_window(bool through) override;

private:
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;
    static void on_destroy(GtkWidget* widget, gpointer self) noexcept;
    static void on_scale_factor(GObject* object, GParamSpec* wanted, gpointer self) noexcept;
    // The window's scale factor: physical pixels per GTK unit.
    int scale() const;

    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    session::DockSession& m_session;
    std::function<void()> m_on_gone;
};

} // namespace nimbradock::shell::gtk
