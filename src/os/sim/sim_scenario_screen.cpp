// Reading the screen side of a scenario: monitors, the taskbar, app bars left behind, the
// desktop folder view and the temporary directory; per window its DPI and region.

#include <string_view>

#include "os/folder_view.h"
#include "os/sim/scenario_reading.h"

namespace nimbradock::os::sim::scenario {
namespace {

constexpr MonitorHandle kFirstMonitorHandle = 0x10001;

AppBarEdge read_edge(const json& value, const std::string& where)
{
    static constexpr std::pair<std::string_view, AppBarEdge> kEdges[] = { { "top", AppBarEdge::Top },
        { "bottom", AppBarEdge::Bottom }, { "left", AppBarEdge::Left }, { "right", AppBarEdge::Right } };
    for (const auto& [name, edge] : kEdges) {
        if (value == name)
            return edge;
    }
    fail(where, "must be \"top\", \"bottom\", \"left\" or \"right\"");
}

Point read_point(const json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() || !value[1].is_number_integer())
        fail(where, "must be [x, y]");
    return Point { value[0].get<std::int32_t>(), value[1].get<std::int32_t>() };
}

std::uint32_t read_unsigned(const json& value, const std::string& where)
{
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
        fail(where, "must be a non-negative integer");
    return value.get<std::uint32_t>();
}

void read_monitors(const json& entries, SimWorld& world)
{
    if (!entries.is_array() || entries.empty())
        fail("monitors", "must be a non-empty array");
    world.monitors.clear();
    bool any_primary = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const json& entry = entries[i];
        const std::string where = "monitors[" + std::to_string(i) + "]";
        check_keys(entry, where, { "handle", "rect", "work", "primary", "info_fails" });
        SimMonitor monitor;
        monitor.handle = entry.value("handle", kFirstMonitorHandle + static_cast<MonitorHandle>(i));
        if (monitor.handle == kNoMonitor || world.find_monitor(monitor.handle))
            fail(where, "needs a unique non-zero \"handle\"");
        if (!entry.contains("rect"))
            fail(where, "needs a \"rect\"");
        monitor.rect = read_rect(entry["rect"], where + ".rect");
        if (entry.contains("work"))
            monitor.work = read_rect(entry["work"], where + ".work");
        monitor.primary = entry.value("primary", false);
        monitor.info_fails = entry.value("info_fails", false);
        any_primary = any_primary || monitor.primary;
        world.monitors.push_back(monitor);
    }
    if (!any_primary)
        world.monitors.front().primary = true;
}

void read_taskbar(const json& entry, SimWorld& world)
{
    if (entry.is_null()) {
        world.taskbar.reset();
        return;
    }
    check_keys(entry, "taskbar", { "edge", "rect", "auto_hide", "position_fails" });
    SimTaskbar taskbar;
    if (entry.contains("edge"))
        taskbar.edge = read_edge(entry["edge"], "taskbar.edge");
    if (entry.contains("rect"))
        taskbar.rect = read_rect(entry["rect"], "taskbar.rect");
    taskbar.auto_hide = entry.value("auto_hide", false);
    taskbar.position_fails = entry.value("position_fails", false);
    world.taskbar = taskbar;
}

// Reservations already in force when the scenario starts (a run that ended without removing
// its own, for instance).
void read_app_bars(const json& entries, SimWorld& world)
{
    std::size_t index = 0;
    for (const json& entry : entries) {
        const std::string where = "app_bars[" + std::to_string(index++) + "]";
        check_keys(entry, where, { "hwnd", "edge", "rect" });
        if (!entry.contains("hwnd") || !entry["hwnd"].is_number_integer() || !entry.contains("edge")
            || !entry.contains("rect"))
            fail(where, "needs \"hwnd\", \"edge\" and \"rect\"");
        const auto window = entry["hwnd"].get<WindowHandle>();
        const AppBarEdge edge = read_edge(entry["edge"], where + ".edge");
        world.app_bars[window] = edge;
        world.reserved_strips.push_back(
            { window, edge, read_rect(entry["rect"], where + ".rect"), TimePoint {}, std::nullopt });
    }
}

void read_folder_view(const json& entry, SimWorld& world)
{
    check_keys(
        entry, "folder_view", { "available", "auto_arrange", "folder_view2", "spacing", "count_fails", "icons" });
    SimFolderView& view = world.folder_view;
    view.available = entry.value("available", true);
    if (entry.value("folder_view2", true))
        view.folder_flags = entry.value("auto_arrange", false) ? folder_flags::kAutoArrange : 0u;
    else
        view.folder_flags.reset();
    if (entry.contains("spacing"))
        view.spacing = entry["spacing"].is_null()
            ? std::nullopt
            : std::optional<Point>(read_point(entry["spacing"], "folder_view.spacing"));
    view.count_fails = entry.value("count_fails", false);
    std::size_t index = 0;
    for (const json& icon_entry : entry.value("icons", json::array())) {
        const std::string where = "folder_view.icons[" + std::to_string(index++) + "]";
        check_keys(icon_entry, where, { "name", "position", "unreadable", "position_unreadable", "move_fails" });
        SimDesktopIcon icon;
        if (!icon_entry.contains("name") || !icon_entry["name"].is_string() || !icon_entry.contains("position"))
            fail(where, "needs a \"name\" and a \"position\"");
        icon.name = icon_entry["name"].get<std::string>();
        icon.position = read_point(icon_entry["position"], where + ".position");
        icon.unreadable = icon_entry.value("unreadable", false);
        icon.position_unreadable = icon_entry.value("position_unreadable", false);
        icon.move_fails = icon_entry.value("move_fails", false);
        view.icons.push_back(icon);
    }
}

} // namespace

void read_screen(const json& scenario, SimWorld& world)
{
    if (scenario.contains("monitors"))
        read_monitors(scenario["monitors"], world);
    if (scenario.contains("taskbar"))
        read_taskbar(scenario["taskbar"], world);
    if (scenario.contains("system_dpi"))
        world.system_dpi = read_unsigned(scenario["system_dpi"], "system_dpi");
    world.work_area_query_fails = scenario.value("work_area_fails", false);
    if (scenario.contains("app_bar_delay_ms"))
        world.app_bar_delay = read_milliseconds(scenario["app_bar_delay_ms"], "app_bar_delay_ms");
    if (scenario.contains("app_bar_release_delay_ms"))
        world.app_bar_release_delay
            = read_milliseconds(scenario["app_bar_release_delay_ms"], "app_bar_release_delay_ms");
    world.app_bars_shrink_work_area = scenario.value("app_bars_shrink_work_area", true);
    if (scenario.contains("app_bars"))
        read_app_bars(scenario["app_bars"], world);
    if (scenario.contains("folder_view"))
        read_folder_view(scenario["folder_view"], world);
    if (scenario.contains("virtual_screen_origin"))
        world.virtual_screen_origin = read_point(scenario["virtual_screen_origin"], "virtual_screen_origin");
    world.com_fails = scenario.value("com_fails", false);
    if (scenario.contains("temp_directory")) {
        const json& directory = scenario["temp_directory"];
        if (!directory.is_null() && !directory.is_string())
            fail("temp_directory", "must be a string or null");
        world.temp_directory
            = directory.is_null() ? std::nullopt : std::optional<std::string>(directory.get<std::string>());
    }
    if (scenario.contains("key_inputs_inserted"))
        world.key_inputs_inserted = read_unsigned(scenario["key_inputs_inserted"], "key_inputs_inserted");
    if (scenario.contains("program_start_error")) {
        if (!scenario["program_start_error"].is_string())
            fail("program_start_error", "must be a string");
        world.program_start_error = scenario["program_start_error"].get<std::string>();
    }
}

void read_window_screen(const json& entry, SimWindow& window, const std::string& where)
{
    if (entry.contains("dpi"))
        window.dpi = read_unsigned(entry["dpi"], where + ".dpi");
    if (entry.contains("region")) {
        const json& parts = entry["region"];
        if (!parts.is_null() && !parts.is_array())
            fail(where + ".region", "must be an array of rectangles or null");
        if (parts.is_array()) {
            SimRegion region;
            for (const json& part : parts)
                region = unite_rect(region, read_rect(part, where + ".region"));
            window.region = region;
        }
    }
    window.region_fails = entry.value("region_fails", false);
}

} // namespace nimbradock::os::sim::scenario
