#pragma once
// The platform layer's view of the desktop: every question the window model asks of the
// operating system's window manager, processes and tokens is one method here. Backends keep
// each method to one OS call (or one tight group of calls); rules, orders, caches and retries
// live above this interface.
//
// Texts come back as UTF-16 code units exactly as the system holds them (possibly with unpaired
// surrogates); conversion and trimming are the caller's business.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/clock.h"
#include "os/types.h"

namespace nimbradock::os {

// An opened process (the Win32 backend holds a PROCESS_QUERY_LIMITED_INFORMATION handle).
// Destroying it closes the handle.
class Process {
public:
    virtual ~Process() = default;
    // QueryFullProcessImageNameW with flags 0 into 1024 units; nothing on failure or length 0.
    virtual std::optional<std::u16string> full_image_name() = 0;
    // GetModuleBaseNameW without a module into 260 units; nothing on failure or length 0.
    virtual std::optional<std::u16string> module_base_name() = 0;
    // OpenProcessToken(TOKEN_QUERY) + GetTokenInformation(TokenElevation); nothing on failure.
    virtual std::optional<std::uint32_t> token_elevation() = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // A short name for diagnostics and the page: "sim" or "win32".
    virtual std::string kind() const = 0;
    virtual Clock& clock() = 0;

    // --- Top-level windows -------------------------------------------------------------
    // EnumWindows: handles front to back in Z order. Duplicates are possible; a failed
    // enumeration returns what was collected so far.
    virtual std::vector<WindowHandle> enum_windows() = 0;
    virtual bool is_window(WindowHandle window) = 0;
    virtual bool is_window_visible(WindowHandle window) = 0;
    virtual std::uint32_t window_style(WindowHandle window) = 0;     // GWL_STYLE, 0 on failure
    virtual std::uint32_t window_ex_style(WindowHandle window) = 0;  // GWL_EXSTYLE, 0 on failure
    // GetWindowTextLengthW.
    virtual int window_text_length(WindowHandle window) = 0;
    // GetWindowTextW into a zeroed buffer of `buffer_units`; nothing when it returns 0 or less.
    virtual std::optional<std::u16string> window_text(WindowHandle window, int buffer_units) = 0;
    // GetClassNameW into 256 units; nothing on failure.
    virtual std::optional<std::u16string> class_name(WindowHandle window) = 0;
    // GetWindow(GW_OWNER); kNoWindow when unowned.
    virtual WindowHandle owner(WindowHandle window) = 0;
    // DwmGetWindowAttribute(DWMWA_CLOAKED); nothing when the call fails.
    virtual std::optional<std::uint32_t> cloaked(WindowHandle window) = 0;
    // GetWindowThreadProcessId; 0 on failure.
    virtual ProcessId window_process_id(WindowHandle window) = 0;
    virtual bool is_iconic(WindowHandle window) = 0;
    virtual bool is_zoomed(WindowHandle window) = 0;
    // GetWindowRect; nothing on failure.
    virtual std::optional<Rect> window_rect(WindowHandle window) = 0;
    // FindWindowExW(parent, none, class, none): the first direct child of that class.
    virtual WindowHandle find_child_window(WindowHandle parent, const std::u16string& class_name) = 0;
    virtual WindowHandle foreground_window() = 0;

    // --- Processes ---------------------------------------------------------------------
    virtual ProcessId current_process_id() = 0;
    // OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION); nullptr on failure.
    virtual std::unique_ptr<Process> open_process(ProcessId pid) = 0;
    // The dock's own process token's TokenElevation; nothing on failure.
    virtual std::optional<std::uint32_t> own_token_elevation() = 0;
    // Full path of the running executable; nothing when unknown.
    virtual std::optional<std::u16string> own_executable_path() = 0;

    // --- Window manipulation: show states, placement, Z order, foreground, messages --------

    // --- Pixels and icons --------------------------------------------------------------

    // --- Monitors, DPI, taskbar and app-bar reservations ---------------------------------

    // --- Window regions and accessibility notices ----------------------------------------

    // --- Desktop folder view (desktop icons) ---------------------------------------------

    // --- Files and environment -----------------------------------------------------------
};

}  // namespace nimbradock::os
