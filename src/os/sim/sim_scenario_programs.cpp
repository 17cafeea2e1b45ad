// Reading the programs side of a scenario: the environment, files that exist only on the
// simulated desktop, commands the interpreter finds, and what each program does once started.

#include "os/sim/scenario_reading.h"
#include "text/unicode.h"

namespace nimbradock::os::sim::scenario {
namespace {

std::u16string read_text(const json& value, const std::string& where)
{
    if (!value.is_string() || value.get<std::string>().empty())
        fail(where, "must be a non-empty string");
    return text::utf8_to_utf16(value.get<std::string>());
}

WindowHandle read_handle(const json& value, const std::string& where)
{
    if (!value.is_number_integer() || value.get<WindowHandle>() == kNoWindow)
        fail(where, "must be a window handle");
    return value.get<WindowHandle>();
}

// Windows that programs open later need handles of their own, unused at the start.
SimLaunch read_launch(const json& entry, const SimWorld& world, SimWorld& later_windows, const std::string& where)
{
    check_keys(entry, where, { "after_ms", "opens", "restores", "activates" });
    SimLaunch launch;
    if (entry.contains("after_ms"))
        launch.after = read_milliseconds(entry["after_ms"], where + ".after_ms");
    const int effects = static_cast<int>(entry.contains("opens")) + static_cast<int>(entry.contains("restores"))
        + static_cast<int>(entry.contains("activates"));
    if (effects != 1)
        fail(where, "needs exactly one of \"opens\", \"restores\" and \"activates\"");
    if (entry.contains("opens")) {
        const std::size_t first = later_windows.windows.size();
        read_top_level_window(entry["opens"], later_windows, where + ".opens");
        const WindowHandle handle = later_windows.windows[first].handle;
        if (world.find(handle))
            fail(where + ".opens", "hwnd " + std::to_string(handle) + " exists from the start");
        launch.opens.assign(
            later_windows.windows.begin() + static_cast<std::ptrdiff_t>(first), later_windows.windows.end());
    }
    if (entry.contains("restores"))
        launch.restores = read_handle(entry["restores"], where + ".restores");
    if (entry.contains("activates"))
        launch.activates = read_handle(entry["activates"], where + ".activates");
    return launch;
}

void read_environment(const json& environment, SimPrograms& programs)
{
    if (!environment.is_object())
        fail("environment", "must be an object of variable names and values");
    for (const auto& [name, value] : environment.items()) {
        const std::string where = "environment." + name;
        if (value.is_null())
            continue;
        if (!value.is_string())
            fail(where, "must be a string or null");
        programs.environment[text::utf8_to_utf16(name)] = text::utf8_to_utf16(value.get<std::string>());
    }
}

} // namespace

void read_programs(const json& scenario, SimWorld& world)
{
    SimPrograms& programs = world.programs;
    if (scenario.contains("environment"))
        read_environment(scenario["environment"], programs);
    programs.start_fails = scenario.value("process_start_fails", false);
    SimWorld later_windows;
    std::size_t index = 0;
    for (const json& entry : scenario.value("files", json::array())) {
        const std::string where = "files[" + std::to_string(index++) + "]";
        check_keys(entry, where, { "path", "icon", "launch" });
        if (!entry.contains("path"))
            fail(where, "needs a \"path\"");
        SimFile file;
        file.path = read_text(entry["path"], where + ".path");
        if (entry.contains("icon")) {
            if (!entry["icon"].is_number_integer())
                fail(where + ".icon", "must be an icon handle (an integer)");
            file.icon = entry["icon"].get<IconHandle>();
        }
        if (entry.contains("launch"))
            file.launch = read_launch(entry["launch"], world, later_windows, where + ".launch");
        programs.files.push_back(std::move(file));
    }
    index = 0;
    for (const json& entry : scenario.value("commands", json::array())) {
        const std::string where = "commands[" + std::to_string(index++) + "]";
        check_keys(entry, where, { "name", "launch" });
        if (!entry.contains("name") || !entry.contains("launch"))
            fail(where, "needs a \"name\" and a \"launch\"");
        programs.commands.push_back(SimCommand { read_text(entry["name"], where + ".name"),
            read_launch(entry["launch"], world, later_windows, where + ".launch") });
    }
}

} // namespace nimbradock::os::sim::scenario
