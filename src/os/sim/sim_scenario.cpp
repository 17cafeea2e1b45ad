// Reading scenario files into a SimWorld. The format is documented in docs/simulated-desktop.md.

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "os/sim/sim_world.h"
#include "text/unicode.h"

namespace nimbradock::os::sim {

using nlohmann::json;

SimWindow* SimWorld::find(WindowHandle handle)
{
    for (SimWindow& window : windows) {
        if (window.handle == handle)
            return &window;
    }
    return nullptr;
}

const SimWindow* SimWorld::find(WindowHandle handle) const
{
    return const_cast<SimWorld*>(this)->find(handle);
}

namespace {

struct ScenarioError {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw ScenarioError{where + ": " + what};
}

void check_keys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed)
{
    if (!object.is_object())
        fail(where, "must be an object");
    for (const auto& [key, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            fail(where, "unknown key \"" + key + "\"");
    }
}

struct FlagName {
    std::string_view name;
    std::uint32_t bit;
};

constexpr FlagName kStyleFlags[] = {
    {"WS_CHILD", style::kChild},
    {"WS_POPUP", 0x80000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
};

constexpr FlagName kExStyleFlags[] = {
    {"WS_EX_TOPMOST", ex_style::kTopmost},
    {"WS_EX_TRANSPARENT", ex_style::kTransparent},
    {"WS_EX_TOOLWINDOW", ex_style::kToolWindow},
    {"WS_EX_APPWINDOW", ex_style::kAppWindow},
    {"WS_EX_LAYERED", ex_style::kLayered},
    {"WS_EX_NOACTIVATE", ex_style::kNoActivate},
};

template <std::size_t N>
std::uint32_t read_flags(const json& value, const std::string& where, const FlagName (&names)[N])
{
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return value.get<std::uint32_t>();
    if (!value.is_array())
        fail(where, "must be a number or an array of flag names");
    std::uint32_t bits = 0;
    for (const json& item : value) {
        const auto* flag = item.is_string() ? std::find_if(std::begin(names), std::end(names),
                                                  [&](const FlagName& f) { return f.name == item.get<std::string>(); })
                                            : std::end(names);
        if (flag == std::end(names))
            fail(where, "unknown flag " + item.dump());
        bits |= flag->bit;
    }
    return bits;
}

std::optional<std::u16string> read_optional_text(const json& value, const std::string& where)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        fail(where, "must be a string or null");
    return text::utf8_to_utf16(value.get<std::string>());
}

Rect read_rect(const json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 4)
        fail(where, "must be [left, top, right, bottom]");
    for (const json& number : value) {
        if (!number.is_number_integer())
            fail(where, "must hold integers");
    }
    return Rect{value[0].get<std::int32_t>(), value[1].get<std::int32_t>(), value[2].get<std::int32_t>(),
        value[3].get<std::int32_t>()};
}

// "elevated": true/false, or "unreadable" when the token cannot be read.
std::optional<std::uint32_t> read_elevation(const json& value, const std::string& where)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1u : 0u;
    if (value == "unreadable")
        return std::nullopt;
    fail(where, "must be true, false or \"unreadable\"");
}

void read_window(const json& entry, WindowHandle parent, SimWorld& world, const std::string& where)
{
    check_keys(entry, where,
        {"hwnd", "title", "title_utf16", "class", "pid", "visible", "style", "ex_style", "owner", "cloaked",
            "minimized", "maximized", "rect", "children"});
    SimWindow window;
    if (!entry.contains("hwnd") || !entry["hwnd"].is_number_integer() || entry["hwnd"].get<WindowHandle>() == 0)
        fail(where, "needs a non-zero integer \"hwnd\"");
    window.handle = entry["hwnd"].get<WindowHandle>();
    if (world.find(window.handle))
        fail(where, "duplicate hwnd " + std::to_string(window.handle));
    window.parent = parent;
    if (entry.contains("title"))
        window.title = text::utf8_to_utf16(entry["title"].get<std::string>());
    if (entry.contains("title_utf16"))
        window.title = std::u16string(entry["title_utf16"].begin(), entry["title_utf16"].end());
    window.class_name = entry.contains("class") ? read_optional_text(entry["class"], where + ".class") : u"";
    window.process_id = entry.value("pid", ProcessId{0});
    window.visible = entry.value("visible", true);
    if (entry.contains("style"))
        window.style = read_flags(entry["style"], where + ".style", kStyleFlags);
    if (entry.contains("ex_style"))
        window.ex_style = read_flags(entry["ex_style"], where + ".ex_style", kExStyleFlags);
    window.owner = entry.value("owner", kNoWindow);
    if (entry.contains("cloaked")) {
        const json& cloaked = entry["cloaked"];
        if (cloaked == "fails")
            window.cloaked = std::nullopt;
        else if (cloaked.is_number_integer() && cloaked.get<std::int64_t>() >= 0)
            window.cloaked = cloaked.get<std::uint32_t>();
        else
            fail(where + ".cloaked", "must be a number or \"fails\"");
    }
    window.iconic = entry.value("minimized", false);
    window.zoomed = entry.value("maximized", false);
    if (entry.contains("rect"))
        window.rect = entry["rect"].is_null() ? std::nullopt : std::optional<Rect>(read_rect(entry["rect"], where + ".rect"));
    world.windows.push_back(window);
    if (entry.contains("children")) {
        std::size_t index = 0;
        for (const json& child : entry["children"])
            read_window(child, window.handle, world, where + ".children[" + std::to_string(index++) + "]");
    }
}

void read_process(const json& entry, SimWorld& world, const std::string& where)
{
    check_keys(entry, where, {"pid", "path", "module", "open", "elevated"});
    SimProcess process;
    if (!entry.contains("pid") || !entry["pid"].is_number_integer() || entry["pid"].get<std::int64_t>() < 0)
        fail(where, "needs an unsigned \"pid\"");
    process.id = entry["pid"].get<ProcessId>();
    process.can_open = entry.value("open", true);
    if (entry.contains("path"))
        process.image_path = read_optional_text(entry["path"], where + ".path");
    if (entry.contains("module"))
        process.module_name = read_optional_text(entry["module"], where + ".module");
    if (entry.contains("elevated"))
        process.token_elevation = read_elevation(entry["elevated"], where + ".elevated");
    world.processes[process.id] = process;
}

void read_dock(const json& dock, SimWorld& world)
{
    check_keys(dock, "dock", {"pid", "elevated", "executable"});
    world.own_process_id = dock.value("pid", world.own_process_id);
    if (dock.contains("elevated"))
        world.own_token_elevation = read_elevation(dock["elevated"], "dock.elevated");
    if (dock.contains("executable"))
        world.own_executable_path = read_optional_text(dock["executable"], "dock.executable");
}

}  // namespace

std::expected<SimWorld, std::string> parse_scenario(const json& scenario)
{
    try {
        check_keys(scenario, "scenario", {"description", "dock", "processes", "windows", "foreground", "enum_duplicates"});
        SimWorld world;
        if (scenario.contains("dock"))
            read_dock(scenario["dock"], world);
        std::size_t index = 0;
        for (const json& process : scenario.value("processes", json::array()))
            read_process(process, world, "processes[" + std::to_string(index++) + "]");
        index = 0;
        for (const json& window : scenario.value("windows", json::array()))
            read_window(window, kNoWindow, world, "windows[" + std::to_string(index++) + "]");
        world.foreground = scenario.value("foreground", kNoWindow);
        world.enum_duplicates = scenario.value("enum_duplicates", std::vector<WindowHandle>{});
        return world;
    } catch (const ScenarioError& error) {
        return std::unexpected(error.message);
    } catch (const json::exception& error) {
        return std::unexpected(std::string("scenario: ") + error.what());
    }
}

std::expected<SimWorld, std::string> load_scenario_file(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::unexpected("cannot open scenario file " + path);
    json scenario = json::parse(file, nullptr, false, true);
    if (scenario.is_discarded())
        return std::unexpected("scenario file " + path + " is not valid JSON");
    auto world = parse_scenario(scenario);
    if (!world)
        return std::unexpected(path + ": " + world.error());
    return world;
}

}  // namespace nimbradock::os::sim
