#pragma once
// The real Windows desktop: each method asks user32, dwmapi, kernel32 or advapi32 one question
// and hands back the answer as it is. Nothing here decides anything.

#include "os/desktop.h"

namespace nimbradock::os::win32 {

class Win32Desktop final : public Desktop {
public:
    std::string kind() const override;
    Clock& clock() override;

    std::vector<WindowHandle> enum_windows() override;
    bool is_window(WindowHandle window) override;
    bool is_window_visible(WindowHandle window) override;
    std::uint32_t window_style(WindowHandle window) override;
    std::uint32_t window_ex_style(WindowHandle window) override;
    int window_text_length(WindowHandle window) override;
    std::optional<std::u16string> window_text(WindowHandle window, int buffer_units) override;
    std::optional<std::u16string> class_name(WindowHandle window) override;
    WindowHandle owner(WindowHandle window) override;
    std::optional<std::uint32_t> cloaked(WindowHandle window) override;
    ProcessId window_process_id(WindowHandle window) override;
    bool is_iconic(WindowHandle window) override;
    bool is_zoomed(WindowHandle window) override;
    std::optional<Rect> window_rect(WindowHandle window) override;
    WindowHandle find_child_window(WindowHandle parent, const std::u16string& class_name) override;
    WindowHandle foreground_window() override;

    ProcessId current_process_id() override;
    std::unique_ptr<Process> open_process(ProcessId pid) override;
    std::optional<std::uint32_t> own_token_elevation() override;
    std::optional<std::u16string> own_executable_path() override;

    // --- Window manipulation ---

    // --- Pixels and icons ---

    // --- Monitors, DPI, taskbar and app-bar reservations ---
    MonitorHandle monitor_from_window(WindowHandle window) override;
    std::optional<MonitorInfo> monitor_info(MonitorHandle monitor) override;
    std::optional<Rect> primary_work_area() override;
    std::uint32_t window_dpi(WindowHandle window) override;
    std::uint32_t system_dpi() override;
    std::uint32_t app_bar_state() override;
    std::optional<TaskbarPosition> taskbar_position() override;
    bool app_bar_new(WindowHandle window) override;
    Rect app_bar_set_pos(WindowHandle window, AppBarEdge edge, const Rect& rect) override;
    void app_bar_remove(WindowHandle window) override;

    // --- Window regions and accessibility notices ---
    std::unique_ptr<Region> create_rect_region(const Rect& rect) override;
    bool set_window_region(WindowHandle window, std::unique_ptr<Region> region, Redraw redraw) override;
    RegionBox window_region_box(WindowHandle window) override;
    void notify_win_event(std::uint32_t event, WindowHandle window) override;
    bool set_window_style(WindowHandle window, std::uint32_t style) override;

    // --- Desktop folder view ---

    // --- Files and environment ---
    std::optional<std::filesystem::path> temp_directory() override;

private:
    SteadyClock m_clock;
};

}  // namespace nimbradock::os::win32
