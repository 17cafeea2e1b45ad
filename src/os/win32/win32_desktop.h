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

    // --- Window regions and accessibility notices ---

    // --- Desktop folder view ---

    // --- Files and environment ---

private:
    SteadyClock m_clock;
};

} // namespace nimbradock::os::win32
