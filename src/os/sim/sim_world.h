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
#include "os/input.h"
#include "os/monitors.h"
#include "os/pixels.h"
#include "os/region.h"
#include "os/types.h"
#include "os/window_manipulation.h"

namespace nimbradock::os::sim {

// --- Monitors, DPI, taskbar and app-bar reservations ---

struct SimMonitor {
    MonitorHandle handle = kNoMonitor;
    Rect rect { 0, 0, 1920, 1080 };
    std::optional<Rect> work; // nothing: the monitor less the taskbar (when it does not hide)
    bool primary = false;
    bool info_fails = false; // GetMonitorInfoW fails
};

// A scenario without monitors has this one: 1920 x 1080, primary.
inline const SimMonitor kDefaultMonitor { 0x10001, Rect { 0, 0, 1920, 1080 }, std::nullopt, true, false };

struct SimTaskbar {
    AppBarEdge edge = AppBarEdge::Bottom;
    Rect rect { 0, 1040, 1920, 1080 };
    bool auto_hide = false;
    bool position_fails = false; // ABM_GETTASKBARPOS fails
};

// A strip an app bar holds: it is cut off the work area of the monitors it lies on from `from`
// until `until` (the system applies reservations and their release a little later).
struct SimReservedStrip {
    WindowHandle window = kNoWindow;
    AppBarEdge edge = AppBarEdge::Top;
    Rect rect;
    TimePoint from {};
    std::optional<TimePoint> until;
};

enum class SimAppBarCall { New, SetPos, Remove };

// One app-bar message as it reached the shell.
struct SimAppBarMessage {
    SimAppBarCall call = SimAppBarCall::New;
    WindowHandle window = kNoWindow;
    AppBarEdge edge = AppBarEdge::Top;
    Rect rect;
};

// --- Window regions ---

// A region as disjoint rectangles.
struct SimRegion {
    std::vector<Rect> parts;
    friend bool operator==(const SimRegion&, const SimRegion&) = default;
};

// The kind and bounding box GetWindowRgnBox reports for a region.
RegionBox region_box(const SimRegion& region);
SimRegion subtract_rect(const SimRegion& region, const Rect& rect);
SimRegion unite_rect(const SimRegion& region, const Rect& rect);
bool region_contains(const SimRegion& region, std::int32_t x, std::int32_t y);

struct SimWinEvent {
    std::uint32_t event = 0;
    WindowHandle window = kNoWindow;
};

// --- Desktop folder view ---

struct SimDesktopIcon {
    std::string name;
    Point position; // relative to the virtual screen's top-left corner
    bool unreadable = false; // its identifier list cannot be read
    bool position_unreadable = false;
    bool move_fails = false;
};

struct SimFolderView {
    bool available = true; // false: finding the desktop's view fails
    std::optional<std::uint32_t> folder_flags = 0; // nothing: the view has no IFolderView2
    std::optional<Point> spacing = Point { 75, 100 }; // nothing: GetSpacing fails
    bool count_fails = false;
    std::vector<SimDesktopIcon> icons;
};

struct SimIconMove {
    std::string name;
    Point position;
};

using Rgb = std::array<std::uint8_t, 3>;

// What PrintWindow makes of a window.
enum class SimPrint { Content, Black, Fails };

// The window's content as capture sees it: its visible frame filled with one colour, the
// invisible borders around it black.
struct SimPixels {
    Rgb colour { 70, 130, 180 };
    SimPrint print = SimPrint::Content;
    bool copy_fails = false; // BitBlt of the window DC fails
    Duration paint_delay { 0 }; // after leaving the minimised state it shows black this long
};

// Show-state changes a window ignores.
struct SimRefusals {
    bool minimize = false;
    bool restore = false;
    bool maximize = false;
    bool close = false;
};

enum class SimIconAlpha {
    Own, // the colour bitmap carries alpha
    Mask, // alpha bytes all 0; the mask bitmap says what is opaque
    None, // alpha bytes all 0 and the mask cannot be read
};

// An icon: a square of one colour inset by an eighth of the size, transparent around it.
struct SimIcon {
    IconHandle handle = kNoIcon;
    PixelSize size { 32, 32 };
    Rgb colour { 200, 40, 40 };
    SimIconAlpha alpha = SimIconAlpha::Own;
    bool monochrome = false; // no colour bitmap
    bool unreadable = false; // GetIconInfo fails
    bool extracted = false; // taken out of a file: the holder must destroy it
};

struct SimExecutableIcons {
    IconHandle large_icon = kNoIcon;
    IconHandle small_icon = kNoIcon;
};

struct SimWindow {
    WindowHandle handle = kNoWindow;
    std::u16string title;
    std::optional<std::u16string> class_name; // nothing: reading the class fails
    ProcessId process_id = 0;
    bool visible = true;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    WindowHandle owner = kNoWindow;
    WindowHandle parent = kNoWindow; // set for child windows, which EnumWindows skips
    std::optional<std::uint32_t> cloaked = 0; // nothing: the DWM query fails
    bool iconic = false;
    bool zoomed = false;
    std::optional<Rect> rect = Rect { 100, 100, 900, 700 }; // nothing: GetWindowRect fails

    // --- Monitors and DPI ---
    std::uint32_t dpi = kBaseDpi; // GetDpiForWindow; 0: the call fails

    // --- Window regions ---
    std::optional<SimRegion> region; // nothing: no region (the whole window)
    bool region_fails = false; // SetWindowRgn fails
    int region_sets = 0; // successful SetWindowRgn calls

    // --- Window manipulation ---
    ThreadId thread_id = 0; // 0: the process id plus 10000
    bool hung = false; // IsHungAppWindow; messages are not answered
    SimRefusals refuses;
    Duration show_delay { 0 }; // show-state changes take effect this much later
    Duration reply_delay { 0 }; // sent messages are answered this much later
    Rect normal_rect { 100, 100, 900, 700 }; // where a restored window goes
    Rect maximized_rect { 0, 0, 1920, 1040 }; // where a maximised window goes
    bool restore_maximized = false; // a minimised window comes back maximised
    std::optional<Rect> frame_inset = Rect {}; // invisible borders; nothing: DWM calls fail
    std::optional<LayeredAttributes> layered; // set by SetLayeredWindowAttributes
    bool layered_by_update = false; // drawn with UpdateLayeredWindow: no attributes to read
    bool layered_bit_locked = false; // SetWindowLongW cannot change WS_EX_LAYERED
    bool set_layered_fails = false; // SetLayeredWindowAttributes fails
    bool transitions_disabled = false;
    bool post_fails = false; // PostMessageW fails (message filtering)
    bool set_pos_fails = false; // SetWindowPos fails
    std::optional<ShowCommand> pending_show; // a delayed show-state change
    TimePoint pending_due {};
    std::optional<TimePoint> restored_at; // when it last left the minimised state

    // --- How the window takes moves and resizes (SetWindowPos) ---
    std::optional<Point> min_size; // it never gets smaller than this (its minimum tracking size)
    Rect lands_off {}; // a move lands this far off each edge of what was asked ...
    int lands_off_times = 0; // ... this many more times
    std::optional<Duration> settles_after; // then goes where it was asked by itself this much later
    std::optional<Rect> settling_to; // where a window that landed off goes, and when
    TimePoint settle_due {};

    // --- Pixels and icons ---
    SimPixels pixels;
    IconHandle icon_big = kNoIcon; // WM_GETICON answers
    IconHandle icon_small = kNoIcon;
    IconHandle class_icon = kNoIcon; // GCLP_HICON / GCLP_HICONSM
    IconHandle class_icon_small = kNoIcon;

    ThreadId thread() const { return thread_id != 0 ? thread_id : process_id + 10000; }
};

// A scripted change: at a moment of virtual time a window opens (in front), closes, is restored
// from the minimised state (and comes to the front) or is brought to the front; the last two also
// give it the foreground, as a program does with its own window.
struct SimTimelineStep {
    Duration at { 0 };
    std::vector<SimWindow> open; // the window and its children
    WindowHandle close = kNoWindow;
    WindowHandle restore = kNoWindow;
    WindowHandle activate = kNoWindow;
};

struct SimPostedMessage {
    WindowHandle window = kNoWindow;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
};

// A program started through the desktop, with its one argument.
struct SimProgramStart {
    std::u16string program; // the file name in the Windows folder
    std::u16string argument;
};

enum class SimCall { ShowWindow, ShowWindowAsync, SetWindowPos, SetWindowPlacement };

// One call that moves a window or changes its show state, as it reached the desktop.
struct SimWindowCall {
    SimCall call = SimCall::SetWindowPos;
    WindowHandle window = kNoWindow;
    TimePoint at {};
    ShowCommand show_command = ShowCommand::Hide; // ShowWindow(Async) and placements
    WindowHandle insert_after = kNoWindow; // SetWindowPos
    Rect rect; // SetWindowPos: as asked; placements: the normal position
    std::uint32_t flags = 0; // SetWindowPos: swp:: bits; placements: placement_flags::
};

struct SimProcess {
    ProcessId id = 0;
    bool can_open = true; // OpenProcess succeeds
    std::optional<std::u16string> image_path; // QueryFullProcessImageNameW result
    std::optional<std::u16string> module_name; // GetModuleBaseNameW result
    std::optional<std::uint32_t> token_elevation = 0; // nothing: the token cannot be read
    std::optional<std::uint32_t> token_integrity; // nothing: the level cannot be read
};

// --- Programs: the environment, files and what starting a program does ---

// What a started program does, `after` its start: open a window (which takes the foreground),
// restore its minimised window, or bring its open window to the front.
struct SimLaunch {
    Duration after { 0 };
    std::vector<SimWindow> opens; // the window and its children
    WindowHandle restores = kNoWindow;
    WindowHandle activates = kNoWindow;
};

// A file that exists only on the simulated desktop, named by its Windows path; the folders above
// it exist with it.
struct SimFile {
    std::u16string path;
    IconHandle icon = kNoIcon; // the icon the shell shows for it
    std::optional<SimLaunch> launch; // what opening it starts
};

// A program that the command interpreter's "start" finds by this name.
struct SimCommand {
    std::u16string name;
    SimLaunch launch;
};

enum class SimStartKind {
    Interpreter, // the command interpreter, with `text` as its arguments
    Explorer, // the file explorer, with `text` as its arguments
    OpenFile, // the shell opened the file `text`
};

struct SimStart {
    SimStartKind kind = SimStartKind::Interpreter;
    std::u16string text;
    friend bool operator==(const SimStart&, const SimStart&) = default;
};

struct SimPrograms {
    std::map<std::u16string, std::u16string> environment; // names as given; looked up ignoring case
    std::vector<SimFile> files;
    std::vector<SimCommand> commands;
    bool start_fails = false; // no process can be created
    std::vector<SimStart> starts; // every program started and file opened, in order
    int file_icon_lookups = 0;
};

struct SimWorld {
    std::vector<SimWindow> windows; // top-level windows front to back, then children
    std::vector<WindowHandle> enum_duplicates; // handles EnumWindows reports a second time
    std::map<ProcessId, SimProcess> processes;
    std::vector<SimTimelineStep> timeline; // in order of `at`
    WindowHandle foreground = kNoWindow;
    ProcessId own_process_id = 1;
    std::optional<std::uint32_t> own_token_elevation = 0;
    std::optional<std::uint32_t> own_token_integrity; // nothing: the level cannot be read
    std::optional<std::u16string> own_executable_path = u"C:\\Program Files\\NimbraDock\\nimbradock.exe";

    // --- Window manipulation (foreground rules, attached input, placement history) ---
    ThreadId own_thread_id = 1;
    // SetForegroundWindow works only for a caller that shares input with the foreground
    // window's thread (or when there is no foreground window); false lifts the rule.
    bool foreground_lock = true;
    std::vector<std::pair<ThreadId, ThreadId>> attached_inputs; // (thread, attached to)
    std::vector<SimPostedMessage> posted; // every posted message, in order
    std::vector<ProcessId> allowed_foreground; // AllowSetForegroundWindow calls
    int pending_shows = 0; // windows with a delayed change
    int pending_moves = 0; // windows that landed off and settle later
    std::vector<SimWindowCall> window_calls; // moves and show-state changes, in order
    bool pointer_down = false; // the left mouse button is held down

    // --- Pixels and icons ---
    std::map<IconHandle, SimIcon> icons;
    std::map<std::u16string, SimExecutableIcons> executable_icons;
    IconHandle next_extracted_icon = 0x70000000;
    int extracted_icons_alive = 0; // icons extracted from files or handed out by the shell, not yet destroyed

    // --- Monitors, DPI, taskbar and app-bar reservations ---
    std::vector<SimMonitor> monitors { kDefaultMonitor };
    std::optional<SimTaskbar> taskbar = SimTaskbar {}; // nothing: no taskbar to ask about
    std::uint32_t system_dpi = kBaseDpi; // GetDpiForSystem; 0: the call fails
    bool work_area_query_fails = false; // SPI_GETWORKAREA fails
    Duration app_bar_delay = std::chrono::milliseconds(30); // until a new strip shows in work areas
    Duration app_bar_release_delay = std::chrono::milliseconds(30); // until a strip given up shows
    bool app_bars_shrink_work_area = true; // false: the shell never adjusts work areas
    std::map<WindowHandle, AppBarEdge> app_bars; // registered app bars and their last edge
    std::vector<SimReservedStrip> reserved_strips;
    std::vector<SimAppBarMessage> app_bar_messages; // every app-bar message, in order

    // --- Window regions and accessibility notices ---
    int live_regions = 0; // regions made and neither deleted nor given away
    bool region_creation_fails = false; // CreateRectRgn fails
    std::vector<SimWinEvent> win_events; // NotifyWinEvent calls, in order

    // --- Desktop folder view ---
    SimFolderView folder_view;
    std::optional<Point> virtual_screen_origin; // nothing: the monitors' top-left corner
    bool com_fails = false; // CoInitializeEx fails
    int com_apartments = 0; // entered and not yet left
    int folder_view_opens = 0;
    int live_item_ids = 0; // identifier lists handed out and not yet freed
    std::vector<SimIconMove> icon_moves; // successful moves, in order

    // --- Files and environment ---
    std::optional<std::string> temp_directory; // GetTempPathW; nothing: it fails

    // --- Input injection and starting programs ---
    // How many inputs of one SendInput call the system inserts; nothing: all of them (0 is what
    // Windows answers when a window of a higher integrity level has the focus).
    std::optional<std::uint32_t> key_inputs_inserted;
    std::vector<KeyInput> key_inputs; // every inserted input, in order
    std::optional<std::string> program_start_error; // starting a program fails with this text
    std::vector<SimProgramStart> started_programs;
    // --- Programs ---
    SimPrograms programs;

    // The monitor a window is on: the one it overlaps most, else the nearest; the primary
    // monitor when its rectangle cannot be read.
    const SimMonitor* monitor_of(const SimWindow& window) const;
    const SimMonitor* find_monitor(MonitorHandle handle) const;
    // The monitor's work area at `now`: its own work area less the strips reserved then.
    Rect work_area(const SimMonitor& monitor, TimePoint now) const;

    SimWindow* find(WindowHandle handle);
    const SimWindow* find(WindowHandle handle) const;
    // Whether `thread` receives input together with `other` (the same thread, or joined by
    // attachments).
    bool shares_input(ThreadId thread, ThreadId other) const;
    bool thread_exists(ThreadId thread) const;

    // `rect` with every edge moved by the matching edge of `by`, held in the coordinate range.
    static Rect shifted(const Rect& rect, const Rect& by);
    // `asked` grown where it is smaller than `window`'s minimum size, as every move or resize
    // of the window is, whoever asks for it.
    static Rect held_to_min_size(const SimWindow& window, const Rect& asked);
    // Where a move or resize of `window` to `asked` really lands: never below its minimum size,
    // and off by its landing offset while it has moves left to land off (it then settles later
    // when it does so by itself).
    Rect land_move(SimWindow& window, const Rect& asked, TimePoint now);
    // Windows that landed off and whose time has come go where they were asked.
    void settle_moves(TimePoint now);
};

// Reads a scenario; the error names the offending entry.
std::expected<SimWorld, std::string> parse_scenario(const nlohmann::json& scenario);
std::expected<SimWorld, std::string> load_scenario_file(const std::string& path);

} // namespace nimbradock::os::sim
