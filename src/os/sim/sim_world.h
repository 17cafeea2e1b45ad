#pragma once
// The state of a simulated desktop: its windows in Z order, its processes and the dock's own
// process. Scenarios (JSON, see docs/simulated-desktop.md) load into this; SimDesktop answers the
// platform layer's questions from it.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "os/clock.h"
#include "os/monitors.h"
#include "os/types.h"

namespace nimbradock::os::sim {

// --- Monitors, DPI, taskbar and app-bar reservations ---

struct SimMonitor {
    MonitorHandle handle = kNoMonitor;
    Rect rect{0, 0, 1920, 1080};
    std::optional<Rect> work;       // nothing: the monitor less the taskbar (when it does not hide)
    bool primary = false;
    bool info_fails = false;        // GetMonitorInfoW fails
};

struct SimTaskbar {
    AppBarEdge edge = AppBarEdge::Bottom;
    Rect rect{0, 1040, 1920, 1080};
    bool auto_hide = false;
    bool position_fails = false;    // ABM_GETTASKBARPOS fails
};

// A strip an app bar holds: it is cut off the work area of the monitors it lies on from `from`
// until `until` (the system applies reservations and their release a little later).
struct SimReservedStrip {
    WindowHandle window = kNoWindow;
    AppBarEdge edge = AppBarEdge::Top;
    Rect rect;
    TimePoint from{};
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

    // --- Monitors and DPI ---
    std::uint32_t dpi = kBaseDpi;                 // GetDpiForWindow; 0: the call fails

    // --- Window regions ---
    std::optional<SimRegion> region;              // nothing: no region (the whole window)
    bool region_fails = false;                    // SetWindowRgn fails
    int region_sets = 0;                          // successful SetWindowRgn calls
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
    WindowHandle foreground = kNoWindow;
    ProcessId own_process_id = 1;
    std::optional<std::uint32_t> own_token_elevation = 0;
    std::optional<std::u16string> own_executable_path = u"C:\\Program Files\\NimbraDock\\nimbradock.exe";

    // --- Window manipulation (foreground rules, attached input, placement history) ---

    // --- Pixels and icons ---

    // --- Monitors, DPI, taskbar and app-bar reservations ---
    std::vector<SimMonitor> monitors{SimMonitor{.handle = 0x10001, .primary = true}};
    std::optional<SimTaskbar> taskbar = SimTaskbar{};  // nothing: no taskbar to ask about
    std::uint32_t system_dpi = kBaseDpi;          // GetDpiForSystem; 0: the call fails
    bool work_area_query_fails = false;           // SPI_GETWORKAREA fails
    Duration app_bar_delay = std::chrono::milliseconds(30);  // until a reservation change shows
    bool app_bars_shrink_work_area = true;        // false: the shell never adjusts work areas
    std::map<WindowHandle, AppBarEdge> app_bars;  // registered app bars and their last edge
    std::vector<SimReservedStrip> reserved_strips;
    std::vector<SimAppBarMessage> app_bar_messages;  // every app-bar message, in order

    // --- Window regions and accessibility notices ---
    int live_regions = 0;                         // regions made and neither deleted nor given away
    bool region_creation_fails = false;           // CreateRectRgn fails
    std::vector<SimWinEvent> win_events;          // NotifyWinEvent calls, in order

    // --- Desktop folder view ---

    // --- Files and environment ---
    std::optional<std::string> temp_directory;   // GetTempPathW; nothing: it fails

    // The monitor a window is on: the one it overlaps most, else the nearest; the primary
    // monitor when its rectangle cannot be read.
    const SimMonitor* monitor_of(const SimWindow& window) const;
    const SimMonitor* find_monitor(MonitorHandle handle) const;
    // The monitor's work area at `now`: its own work area less the strips reserved then.
    Rect work_area(const SimMonitor& monitor, TimePoint now) const;

    SimWindow* find(WindowHandle handle);
    const SimWindow* find(WindowHandle handle) const;
};

// Reads a scenario; the error names the offending entry.
std::expected<SimWorld, std::string> parse_scenario(const nlohmann::json& scenario);
std::expected<SimWorld, std::string> load_scenario_file(const std::string& path);

}  // namespace nimbradock::os::sim
