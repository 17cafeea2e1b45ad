#pragma once
// The state of a simulated desktop: its windows in Z order, its processes and the dock's own
// process. Scenarios (JSON, see docs/simulated-desktop.md) load into this; SimDesktop answers the
// platform layer's questions from it.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "os/clock.h"
#include "os/pixels.h"
#include "os/types.h"
#include "os/window_manipulation.h"

namespace nimbradock::os::sim {

using Rgb = std::array<std::uint8_t, 3>;

// What PrintWindow makes of a window.
enum class SimPrint { Content, Black, Fails };

// The window's content as capture sees it: its visible frame filled with one colour, the
// invisible borders around it black.
struct SimPixels {
    Rgb colour{70, 130, 180};
    SimPrint print = SimPrint::Content;
    bool copy_fails = false;       // BitBlt of the window DC fails
    Duration paint_delay{0};       // after leaving the minimised state it shows black this long
};

// Show-state changes a window ignores.
struct SimRefusals {
    bool minimize = false;
    bool restore = false;
    bool maximize = false;
    bool close = false;
};

enum class SimIconAlpha {
    Own,   // the colour bitmap carries alpha
    Mask,  // alpha bytes all 0; the mask bitmap says what is opaque
    None,  // alpha bytes all 0 and the mask cannot be read
};

// An icon: a square of one colour inset by an eighth of the size, transparent around it.
struct SimIcon {
    IconHandle handle = kNoIcon;
    PixelSize size{32, 32};
    Rgb colour{200, 40, 40};
    SimIconAlpha alpha = SimIconAlpha::Own;
    bool monochrome = false;       // no colour bitmap
    bool unreadable = false;       // GetIconInfo fails
    bool extracted = false;        // taken out of a file: the holder must destroy it
};

struct SimExecutableIcons {
    IconHandle large_icon = kNoIcon;
    IconHandle small_icon = kNoIcon;
};

struct SimWindow {
    WindowHandle handle = kNoWindow;
    std::u16string title;
    std::optional<std::u16string> class_name;  // nothing: reading the class fails
    ProcessId process_id = 0;
    bool visible = true;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    WindowHandle owner = kNoWindow;
    WindowHandle parent = kNoWindow;            // set for child windows, which EnumWindows skips
    std::optional<std::uint32_t> cloaked = 0;   // nothing: the DWM query fails
    bool iconic = false;
    bool zoomed = false;
    std::optional<Rect> rect = Rect{100, 100, 900, 700};  // nothing: GetWindowRect fails

    // --- Window manipulation ---
    ThreadId thread_id = 0;                      // 0: the process id plus 10000
    bool hung = false;                           // IsHungAppWindow; messages are not answered
    SimRefusals refuses;
    Duration show_delay{0};                      // show-state changes take effect this much later
    Duration reply_delay{0};                     // sent messages are answered this much later
    Rect normal_rect{100, 100, 900, 700};        // where a restored window goes
    Rect maximized_rect{0, 0, 1920, 1040};       // where a maximised window goes
    bool restore_maximized = false;              // a minimised window comes back maximised
    std::optional<Rect> frame_inset = Rect{};    // invisible borders; nothing: DWM calls fail
    std::optional<LayeredAttributes> layered;    // set by SetLayeredWindowAttributes
    bool layered_by_update = false;              // drawn with UpdateLayeredWindow: no attributes to read
    bool layered_bit_locked = false;             // SetWindowLongW cannot change WS_EX_LAYERED
    bool set_layered_fails = false;              // SetLayeredWindowAttributes fails
    bool transitions_disabled = false;
    bool post_fails = false;                     // PostMessageW fails (message filtering)
    bool set_pos_fails = false;                  // SetWindowPos fails
    std::optional<ShowCommand> pending_show;     // a delayed show-state change
    TimePoint pending_due{};
    std::optional<TimePoint> restored_at;        // when it last left the minimised state

    // --- Pixels and icons ---
    SimPixels pixels;
    IconHandle icon_big = kNoIcon;               // WM_GETICON answers
    IconHandle icon_small = kNoIcon;
    IconHandle class_icon = kNoIcon;             // GCLP_HICON / GCLP_HICONSM
    IconHandle class_icon_small = kNoIcon;

    ThreadId thread() const { return thread_id != 0 ? thread_id : process_id + 10000; }
};

// A scripted change: at a moment of virtual time a window opens (in front) or closes.
struct SimTimelineStep {
    Duration at{0};
    std::vector<SimWindow> open;   // the window and its children
    WindowHandle close = kNoWindow;
};

struct SimPostedMessage {
    WindowHandle window = kNoWindow;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
};

struct SimProcess {
    ProcessId id = 0;
    bool can_open = true;                         // OpenProcess succeeds
    std::optional<std::u16string> image_path;     // QueryFullProcessImageNameW result
    std::optional<std::u16string> module_name;    // GetModuleBaseNameW result
    std::optional<std::uint32_t> token_elevation = 0;  // nothing: the token cannot be read
};

struct SimWorld {
    std::vector<SimWindow> windows;               // top-level windows front to back, then children
    std::vector<WindowHandle> enum_duplicates;    // handles EnumWindows reports a second time
    std::map<ProcessId, SimProcess> processes;
    std::vector<SimTimelineStep> timeline;         // in order of `at`
    WindowHandle foreground = kNoWindow;
    ProcessId own_process_id = 1;
    std::optional<std::uint32_t> own_token_elevation = 0;
    std::optional<std::u16string> own_executable_path = u"C:\\Program Files\\NimbraDock\\nimbradock.exe";

    // --- Window manipulation (foreground rules, attached input, placement history) ---
    ThreadId own_thread_id = 1;
    // SetForegroundWindow works only for a caller that shares input with the foreground
    // window's thread (or when there is no foreground window); false lifts the rule.
    bool foreground_lock = true;
    std::vector<std::pair<ThreadId, ThreadId>> attached_inputs;  // (thread, attached to)
    std::vector<SimPostedMessage> posted;                        // every posted message, in order
    std::vector<ProcessId> allowed_foreground;                   // AllowSetForegroundWindow calls
    int pending_shows = 0;                                       // windows with a delayed change

    // --- Pixels and icons ---
    std::map<IconHandle, SimIcon> icons;
    std::map<std::u16string, SimExecutableIcons> executable_icons;
    IconHandle next_extracted_icon = 0x70000000;
    int extracted_icons_alive = 0;

    // --- Monitors, DPI, taskbar and app-bar reservations ---

    // --- Window regions and accessibility notices ---

    // --- Desktop folder view ---

    // --- Files and environment ---

    SimWindow* find(WindowHandle handle);
    const SimWindow* find(WindowHandle handle) const;
    // Whether `thread` receives input together with `other` (the same thread, or joined by
    // attachments).
    bool shares_input(ThreadId thread, ThreadId other) const;
    bool thread_exists(ThreadId thread) const;
};

// Reads a scenario; the error names the offending entry.
std::expected<SimWorld, std::string> parse_scenario(const nlohmann::json& scenario);
std::expected<SimWorld, std::string> load_scenario_file(const std::string& path);

}  // namespace nimbradock::os::sim
