#pragma once
// The real Windows desktop: each method asks user32, dwmapi, kernel32 or advapi32 one question
// and hands back the answer as it is. Nothing here decides anything.

#include "os/desktop.h"
#include "os/win32/win32_programs.h"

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
    std::optional<std::uint32_t> own_token_integrity_level() override;
    std::optional<std::u16string> own_executable_path() override;

    // --- Window manipulation ---
    bool show_window(WindowHandle window, ShowCommand command) override;
    bool show_window_async(WindowHandle window, ShowCommand command) override;
    bool set_window_pos(WindowHandle window, WindowHandle insert_after, const Rect& rect, std::uint32_t flags) override;
    bool bring_window_to_top(WindowHandle window) override;
    bool set_foreground_window(WindowHandle window) override;
    bool allow_set_foreground_window(ProcessId pid) override;
    ThreadId current_thread_id() override;
    ThreadId window_thread_id(WindowHandle window) override;
    bool attach_thread_input(ThreadId thread, ThreadId attach_to, InputAttachment how) override;
    bool is_hung_app_window(WindowHandle window) override;
    std::optional<WindowPlacement> window_placement(WindowHandle window) override;
    bool set_window_placement(WindowHandle window, const WindowPlacement& placement) override;
    bool set_window_ex_style(WindowHandle window, std::uint32_t ex_style) override;
    std::optional<LayeredAttributes> layered_attributes(WindowHandle window) override;
    bool set_layered_attributes(WindowHandle window, const LayeredAttributes& attributes) override;
    std::optional<Rect> extended_frame_bounds(WindowHandle window) override;
    bool set_transitions(WindowHandle window, Transitions transitions) override;
    bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::optional<std::intptr_t> send_message_timeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
        std::intptr_t lparam, std::uint32_t flags, std::chrono::milliseconds timeout) override;

    // --- Pointer and keys ---
    std::uint16_t async_key_state(std::int32_t virtual_key) override;

    // --- Pixels and icons ---
    std::unique_ptr<WindowCapture> begin_window_capture(
        WindowHandle window, PixelSize window_size, PixelSize destination_size) override;
    IconHandle class_icon(WindowHandle window, ClassIcon which) override;
    std::unique_ptr<IconBitmaps> icon_bitmaps(IconHandle icon) override;
    std::optional<DibPixels> draw_icon(IconHandle icon, int size) override;
    std::unique_ptr<ExtractedIcons> extract_icons(const std::u16string& path) override;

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
    std::unique_ptr<ComApartment> enter_com_apartment() override;
    std::unique_ptr<DesktopFolderView> open_desktop_folder_view() override;
    Point virtual_screen_origin() override;

    // --- Files and environment ---
    std::optional<std::filesystem::path> temp_directory() override;

    // --- Input injection and starting programs ---
    std::uint32_t send_key_inputs(const std::vector<KeyInput>& inputs) override;
    std::expected<void, std::string> start_system_program(
        const std::u16string& name, const std::u16string& argument) override;
    // --- Programs ---
    Programs& programs() override { return m_programs; }

    // --- Desktop changes ---
    void set_change_listener(DesktopChangeListener listener) override;
    // The dock window's procedure hands every message it receives here: one that tells of a
    // desktop change (WM_DISPLAYCHANGE, WM_SETTINGCHANGE with SPI_SETWORKAREA, the shell's
    // "TaskbarCreated", WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC) goes to the listener.
    // True when the message was one of them. Call it on the window's thread.
    bool notify_message(std::uint32_t message, std::uintptr_t wparam);
    // Tells the listener of a change directly.
    void notify(DesktopChange change);

private:
    SteadyClock m_clock;
    Win32Programs m_programs;
    ChangeListenerSlot m_changes;
};

} // namespace nimbradock::os::win32
