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

#include "os/types.h"

namespace nimbradock::os::sim {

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

    // --- Window regions and accessibility notices ---

    // --- Desktop folder view ---

    // --- Files and environment ---

    SimWindow* find(WindowHandle handle);
    const SimWindow* find(WindowHandle handle) const;
};

// Reads a scenario; the error names the offending entry.
std::expected<SimWorld, std::string> parse_scenario(const nlohmann::json& scenario);
std::expected<SimWorld, std::string> load_scenario_file(const std::string& path);

}  // namespace nimbradock::os::sim
