#pragma once
// The platform layer's view of the desktop: every question the window model asks of the
// operating system's window manager, processes and tokens is one method here. Backends keep
// each method to one OS call (or one tight group of calls); rules, orders, caches and retries
// live above this interface.
//
// Texts come back as UTF-16 code units exactly as the system holds them (possibly with unpaired
// surrogates); conversion and trimming are the caller's business.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/clock.h"
#include "os/folder_view.h"
#include "os/input.h"
#include "os/monitors.h"
#include "os/pixels.h"
#include "os/programs.h"
#include "os/region.h"
#include "os/types.h"
#include "os/window_manipulation.h"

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
    // OpenProcessToken(TOKEN_QUERY) + GetTokenInformation(TokenIntegrityLevel): the last
    // sub-authority of the token's mandatory label (kIntegrityMedium, kIntegrityHigh, ...);
    // nothing on failure.
    virtual std::optional<std::uint32_t> token_integrity_level() = 0;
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
    virtual std::uint32_t window_style(WindowHandle window) = 0; // GWL_STYLE, 0 on failure
    virtual std::uint32_t window_ex_style(WindowHandle window) = 0; // GWL_EXSTYLE, 0 on failure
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
    // The dock's own process token's integrity level, as Process::token_integrity_level.
    virtual std::optional<std::uint32_t> own_token_integrity_level() = 0;
    // Full path of the running executable; nothing when unknown.
    virtual std::optional<std::u16string> own_executable_path() = 0;

    // --- Window manipulation: show states, placement, Z order, foreground, messages --------
    // ShowWindow: whether the window was visible before.
    virtual bool show_window(WindowHandle window, ShowCommand command) = 0;
    // ShowWindowAsync: whether the request was posted.
    virtual bool show_window_async(WindowHandle window, ShowCommand command) = 0;
    // SetWindowPos with `rect` as position and size; `insert_after` is a window or one of
    // insert_after::. Flags are swp:: bits.
    virtual bool set_window_pos(WindowHandle window, WindowHandle insert_after, const Rect& rect, std::uint32_t flags)
        = 0;
    virtual bool bring_window_to_top(WindowHandle window) = 0;
    virtual bool set_foreground_window(WindowHandle window) = 0;
    virtual bool allow_set_foreground_window(ProcessId pid) = 0;
    // GetCurrentThreadId.
    virtual ThreadId current_thread_id() = 0;
    // The thread that created the window (GetWindowThreadProcessId's result); 0 when gone.
    virtual ThreadId window_thread_id(WindowHandle window) = 0;
    virtual bool attach_thread_input(ThreadId thread, ThreadId attach_to, InputAttachment how) = 0;
    virtual bool is_hung_app_window(WindowHandle window) = 0;
    virtual std::optional<WindowPlacement> window_placement(WindowHandle window) = 0;
    virtual bool set_window_placement(WindowHandle window, const WindowPlacement& placement) = 0;
    // SetWindowLongW(GWL_EXSTYLE); false when the call fails.
    virtual bool set_window_ex_style(WindowHandle window, std::uint32_t ex_style) = 0;
    // GetLayeredWindowAttributes; nothing on failure (a window without WS_EX_LAYERED, or one
    // drawn with UpdateLayeredWindow).
    virtual std::optional<LayeredAttributes> layered_attributes(WindowHandle window) = 0;
    virtual bool set_layered_attributes(WindowHandle window, const LayeredAttributes& attributes) = 0;
    // DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS): the visible frame without the
    // invisible resize borders; nothing when the call fails.
    virtual std::optional<Rect> extended_frame_bounds(WindowHandle window) = 0;
    // DwmSetWindowAttribute(DWMWA_TRANSITIONS_FORCEDISABLED).
    virtual bool set_transitions(WindowHandle window, Transitions transitions) = 0;
    // PostMessageW.
    virtual bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
        = 0;
    // SendMessageTimeoutW: the message's result, nothing when the call returns 0 (timed out,
    // the window is hung, or it failed).
    virtual std::optional<std::intptr_t> send_message_timeout(WindowHandle window, std::uint32_t message,
        std::uintptr_t wparam, std::intptr_t lparam, std::uint32_t flags, std::chrono::milliseconds timeout)
        = 0;

    // --- Pointer and keys (the tiled-window status) -------------------------------------
    // GetAsyncKeyState: the key's state bits; the high bit (0x8000) is set while it is down.
    virtual std::uint16_t async_key_state(std::int32_t virtual_key) = 0;

    // --- Pixels and icons --------------------------------------------------------------
    // Prepares a capture: the window DC, a memory DC with a bitmap of width x height and one
    // with a bitmap of the destination size. nullptr when any of them cannot be made.
    virtual std::unique_ptr<WindowCapture> begin_window_capture(
        WindowHandle window, PixelSize window_size, PixelSize destination_size)
        = 0;
    // GetClassLongPtrW(GCLP_HICON or GCLP_HICONSM); kNoIcon when the class has none.
    virtual IconHandle class_icon(WindowHandle window, ClassIcon which) = 0;
    // GetIconInfo; nullptr on failure.
    virtual std::unique_ptr<IconBitmaps> icon_bitmaps(IconHandle icon) = 0;
    // DrawIconEx(DI_NORMAL) at size x size into a cleared bitmap compatible with the screen,
    // read back; nothing when drawing or reading fails.
    virtual std::optional<DibPixels> draw_icon(IconHandle icon, int size) = 0;
    // ExtractIconExW(path, 0, large, small, 1); nullptr when it extracts nothing.
    virtual std::unique_ptr<ExtractedIcons> extract_icons(const std::u16string& path) = 0;

    // --- Monitors, DPI, taskbar and app-bar reservations ---------------------------------
    // MonitorFromWindow(MONITOR_DEFAULTTONEAREST); kNoMonitor when there is none.
    virtual MonitorHandle monitor_from_window(WindowHandle window) = 0;
    // GetMonitorInfoW; nothing on failure.
    virtual std::optional<MonitorInfo> monitor_info(MonitorHandle monitor) = 0;
    // SystemParametersInfoW(SPI_GETWORKAREA): the primary monitor's work area; nothing on failure.
    virtual std::optional<Rect> primary_work_area() = 0;
    // GetDpiForWindow; 0 when the window is gone or the system cannot say.
    virtual std::uint32_t window_dpi(WindowHandle window) = 0;
    // GetDpiForSystem; 0 when the system cannot say.
    virtual std::uint32_t system_dpi() = 0;
    // SHAppBarMessage(ABM_GETSTATE): app_bar_state:: bits of the taskbar.
    virtual std::uint32_t app_bar_state() = 0;
    // SHAppBarMessage(ABM_GETTASKBARPOS); nothing when it fails.
    virtual std::optional<TaskbarPosition> taskbar_position() = 0;
    // SHAppBarMessage(ABM_NEW) without a callback message: whether the window was registered.
    virtual bool app_bar_new(WindowHandle window) = 0;
    // SHAppBarMessage(ABM_SETPOS): the rectangle as the system adjusted and reserved it.
    virtual Rect app_bar_set_pos(WindowHandle window, AppBarEdge edge, const Rect& rect) = 0;
    // SHAppBarMessage(ABM_REMOVE).
    virtual void app_bar_remove(WindowHandle window) = 0;

    // --- Window regions and accessibility notices ----------------------------------------
    // CreateRectRgn; nullptr on failure.
    virtual std::unique_ptr<Region> create_rect_region(const Rect& rect) = 0;
    // SetWindowRgn with a region made by this desktop. On success the system owns the region;
    // on failure it is deleted here.
    virtual bool set_window_region(WindowHandle window, std::unique_ptr<Region> region, Redraw redraw) = 0;
    // GetWindowRgnBox: the kind and bounding box of the window's region (Error when it has none).
    virtual RegionBox window_region_box(WindowHandle window) = 0;
    // NotifyWinEvent(event, window, OBJID_WINDOW, CHILDID_SELF).
    virtual void notify_win_event(std::uint32_t event, WindowHandle window) = 0;
    // SetWindowLongW(GWL_STYLE): the region's window drops style bits that would draw a frame;
    // false when the call fails.
    virtual bool set_window_style(WindowHandle window, std::uint32_t style) = 0;

    // --- Desktop folder view (desktop icons) ---------------------------------------------
    // CoInitializeEx(COINIT_APARTMENTTHREADED) for the calling thread; CoUninitialize when the
    // result goes. nullptr when it fails.
    virtual std::unique_ptr<ComApartment> enter_com_apartment() = 0;
    // The desktop's folder view: IShellWindows::FindWindowSW for the desktop, then its top-level
    // browser's active shell view as IFolderView. nullptr when any step fails.
    virtual std::unique_ptr<DesktopFolderView> open_desktop_folder_view() = 0;
    // GetSystemMetrics(SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN): the virtual screen's top-left
    // corner, which folder view positions are relative to.
    virtual Point virtual_screen_origin() = 0;

    // --- Files and environment -----------------------------------------------------------
    // GetTempPathW: the user's temporary directory; nothing on failure.
    virtual std::optional<std::filesystem::path> temp_directory() = 0;

    // --- Input injection and starting programs --------------------------------------------
    // SendInput with all of `inputs` in one call: how many the system inserted.
    virtual std::uint32_t send_key_inputs(const std::vector<KeyInput>& inputs) = 0;
    // CreateProcessW of the program `name` in the Windows folder (GetWindowsDirectoryW) with the one
    // `argument`, without waiting for it; its handles are closed at once. The system's error text
    // on failure.
    virtual std::expected<void, std::string> start_system_program(
        const std::u16string& name, const std::u16string& argument)
        = 0;
    // --- Programs: the Start menu's folders, starting programs, file icons (os/programs.h) ---
    virtual Programs& programs() = 0;
};

} // namespace nimbradock::os
