// Reading scenario files into a SimWorld. The format is documented in docs/simulated-desktop.md.

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "os/sim/scenario_reading.h"
#include "os/sim/sim_world.h"
#include "text/json_depth.h"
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

using scenario::check_keys;
using scenario::fail;
using scenario::read_milliseconds;
using scenario::read_optional_text;
using scenario::read_rect;
using scenario::ScenarioError;

struct FlagName {
    std::string_view name;
    std::uint32_t bit;
};

constexpr FlagName kStyleFlags[] = {
    { "WS_CHILD", style::kChild },
    { "WS_POPUP", 0x80000000 },
    { "WS_CAPTION", 0x00C00000 },
    { "WS_SYSMENU", 0x00080000 },
    { "WS_THICKFRAME", 0x00040000 },
    { "WS_OVERLAPPEDWINDOW", 0x00CF0000 },
};

constexpr FlagName kExStyleFlags[] = {
    { "WS_EX_TOPMOST", ex_style::kTopmost },
    { "WS_EX_TRANSPARENT", ex_style::kTransparent },
    { "WS_EX_TOOLWINDOW", ex_style::kToolWindow },
    { "WS_EX_APPWINDOW", ex_style::kAppWindow },
    { "WS_EX_LAYERED", ex_style::kLayered },
    { "WS_EX_NOACTIVATE", ex_style::kNoActivate },
};

template<std::size_t N>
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

Rgb read_colour(const json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 3)
        fail(where, "must be [red, green, blue]");
    Rgb colour {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number_integer() || value[i].get<std::int64_t>() < 0 || value[i].get<std::int64_t>() > 255)
            fail(where, "must hold integers 0..255");
        colour[i] = value[i].get<std::uint8_t>();
    }
    return colour;
}

IconHandle read_icon_handle(const json& value, const std::string& where)
{
    if (!value.is_number_integer())
        fail(where, "must be an icon handle (an integer)");
    return value.get<IconHandle>();
}

SimRefusals read_refusals(const json& value, const std::string& where)
{
    if (!value.is_array())
        fail(where, "must be an array of \"minimize\", \"restore\", \"maximize\", \"close\"");
    SimRefusals refusals;
    for (const json& item : value) {
        if (item == "minimize")
            refusals.minimize = true;
        else if (item == "restore")
            refusals.restore = true;
        else if (item == "maximize")
            refusals.maximize = true;
        else if (item == "close")
            refusals.close = true;
        else
            fail(where, "unknown refusal " + item.dump());
    }
    return refusals;
}

SimPixels read_pixels(const json& value, const std::string& where)
{
    check_keys(value, where, { "colour", "print", "copy", "paint_delay_ms" });
    SimPixels pixels;
    if (value.contains("colour"))
        pixels.colour = read_colour(value["colour"], where + ".colour");
    if (value.contains("print")) {
        const json& print = value["print"];
        if (print == "content")
            pixels.print = SimPrint::Content;
        else if (print == "black")
            pixels.print = SimPrint::Black;
        else if (print == "fails")
            pixels.print = SimPrint::Fails;
        else
            fail(where + ".print", "must be \"content\", \"black\" or \"fails\"");
    }
    if (value.contains("copy")) {
        if (value["copy"] != "content" && value["copy"] != "fails")
            fail(where + ".copy", "must be \"content\" or \"fails\"");
        pixels.copy_fails = value["copy"] == "fails";
    }
    if (value.contains("paint_delay_ms"))
        pixels.paint_delay = read_milliseconds(value["paint_delay_ms"], where + ".paint_delay_ms");
    return pixels;
}

void read_layered(const json& value, SimWindow& window, const std::string& where)
{
    window.ex_style |= ex_style::kLayered;
    if (value == "updated") {
        window.layered_by_update = true;
        return;
    }
    check_keys(value, where, { "key", "alpha", "flags" });
    LayeredAttributes attributes;
    attributes.colour_key = value.value("key", std::uint32_t { 0 });
    attributes.alpha = value.value("alpha", std::uint8_t { 255 });
    if (value.contains("flags")) {
        const json& flags = value["flags"];
        if (flags.is_number_integer()) {
            attributes.flags = flags.get<std::uint32_t>();
        } else if (flags.is_array()) {
            for (const json& flag : flags) {
                if (flag == "LWA_ALPHA")
                    attributes.flags |= lwa::kAlpha;
                else if (flag == "LWA_COLORKEY")
                    attributes.flags |= lwa::kColourKey;
                else
                    fail(where + ".flags", "unknown flag " + flag.dump());
            }
        } else {
            fail(where + ".flags", "must be a number or an array of flag names");
        }
    }
    window.layered = attributes;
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

Point read_size(const json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() || !value[1].is_number_integer()
        || value[0].get<std::int64_t>() < 0 || value[1].get<std::int64_t>() < 0 || value[0].get<std::int64_t>() > 100000
        || value[1].get<std::int64_t>() > 100000)
        fail(where, "must be [width, height], each 0..100000");
    return Point { value[0].get<std::int32_t>(), value[1].get<std::int32_t>() };
}

// How the window takes moves: its minimum size, and moves that land off and settle late.
void read_window_moves(const json& entry, SimWindow& window, const std::string& where)
{
    if (entry.contains("min_size"))
        window.min_size = read_size(entry["min_size"], where + ".min_size");
    if (!entry.contains("lands_off"))
        return;
    const json& off = entry["lands_off"];
    const std::string at = where + ".lands_off";
    check_keys(off, at, { "by", "times", "settles_after_ms" });
    if (!off.contains("by"))
        fail(at, "needs \"by\": [left, top, right, bottom]");
    window.lands_off = read_rect(off["by"], at + ".by");
    const json times = off.value("times", json(1));
    if (!times.is_number_integer() || times.get<std::int64_t>() < 0)
        fail(at + ".times", "must be a non-negative integer");
    window.lands_off_times = static_cast<int>(std::min<std::int64_t>(times.get<std::int64_t>(), 1'000'000));
    if (off.contains("settles_after_ms"))
        window.settles_after = read_milliseconds(off["settles_after_ms"], at + ".settles_after_ms");
}

// "integrity": "untrusted", "low", "medium", "high", "system", a number (the label's RID), or
// "unreadable" when the level cannot be read.
std::optional<std::uint32_t> read_integrity(const json& value, const std::string& where)
{
    constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> kLevels = { {
        { "untrusted", integrity::kUntrusted },
        { "low", integrity::kLow },
        { "medium", integrity::kMedium },
        { "high", integrity::kHigh },
        { "system", integrity::kSystem },
    } };
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0
        && value.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    if (value == "unreadable")
        return std::nullopt;
    if (value.is_string()) {
        const auto level = std::ranges::find(
            kLevels, value.get_ref<const std::string&>(), &std::pair<std::string_view, std::uint32_t>::first);
        if (level != kLevels.end())
            return level->second;
    }
    fail(where, "must be \"untrusted\", \"low\", \"medium\", \"high\", \"system\", a number or \"unreadable\"");
}

// What the window does when it is shown, moved, captured or asked for its icon.
void read_window_behaviour(const json& entry, SimWindow& window, const std::string& where)
{
    window.thread_id = entry.value("tid", ThreadId { 0 });
    window.hung = entry.value("hung", false);
    if (entry.contains("refuses"))
        window.refuses = read_refusals(entry["refuses"], where + ".refuses");
    if (entry.contains("show_delay_ms"))
        window.show_delay = read_milliseconds(entry["show_delay_ms"], where + ".show_delay_ms");
    if (entry.contains("reply_delay_ms"))
        window.reply_delay = read_milliseconds(entry["reply_delay_ms"], where + ".reply_delay_ms");
    // An unminimised, unmaximised window comes back where it is now.
    if (!window.iconic && !window.zoomed && window.rect)
        window.normal_rect = *window.rect;
    if (entry.contains("normal_rect"))
        window.normal_rect = read_rect(entry["normal_rect"], where + ".normal_rect");
    if (entry.contains("maximized_rect"))
        window.maximized_rect = read_rect(entry["maximized_rect"], where + ".maximized_rect");
    window.restore_maximized = entry.value("restore_maximized", false);
    if (entry.contains("frame_inset")) {
        const json& inset = entry["frame_inset"];
        window.frame_inset
            = inset == "fails" ? std::nullopt : std::optional<Rect>(read_rect(inset, where + ".frame_inset"));
    }
    if (entry.contains("layered"))
        read_layered(entry["layered"], window, where + ".layered");
    window.layered_bit_locked = entry.value("layered_bit_locked", false);
    window.set_layered_fails = entry.value("set_layered_fails", false);
    window.post_fails = entry.value("post_fails", false);
    window.set_pos_fails = entry.value("set_pos_fails", false);
    read_window_moves(entry, window, where);
    if (entry.contains("pixels"))
        window.pixels = read_pixels(entry["pixels"], where + ".pixels");
    const std::pair<const char*, IconHandle*> icons[]
        = { { "icon_big", &window.icon_big }, { "icon_small", &window.icon_small },
              { "class_icon", &window.class_icon }, { "class_icon_small", &window.class_icon_small } };
    for (const auto& [key, target] : icons) {
        if (entry.contains(key))
            *target = read_icon_handle(entry[key], where + "." + key);
    }
}

void read_window(const json& entry, WindowHandle parent, SimWorld& world, const std::string& where)
{
    check_keys(entry, where,
        { "hwnd", "title", "title_utf16", "class", "pid", "visible", "style", "ex_style", "owner", "cloaked",
            "minimized", "maximized", "rect", "children", "tid", "hung", "refuses", "show_delay_ms", "reply_delay_ms",
            "normal_rect", "maximized_rect", "restore_maximized", "frame_inset", "layered", "layered_bit_locked",
            "set_layered_fails", "post_fails", "set_pos_fails", "pixels", "icon_big", "icon_small", "class_icon",
            "class_icon_small", "dpi", "region", "region_fails", "min_size", "lands_off" });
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
    window.process_id = entry.value("pid", ProcessId { 0 });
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
        window.rect
            = entry["rect"].is_null() ? std::nullopt : std::optional<Rect>(read_rect(entry["rect"], where + ".rect"));
    read_window_behaviour(entry, window, where);
    scenario::read_window_screen(entry, window, where);
    world.windows.push_back(window);
    if (entry.contains("children")) {
        std::size_t index = 0;
        for (const json& child : entry["children"])
            read_window(child, window.handle, world, where + ".children[" + std::to_string(index++) + "]");
    }
}

} // namespace

void scenario::read_top_level_window(const json& entry, SimWorld& world, const std::string& where)
{
    read_window(entry, kNoWindow, world, where);
}

namespace {

void read_process(const json& entry, SimWorld& world, const std::string& where)
{
    check_keys(entry, where, { "pid", "path", "module", "open", "elevated", "integrity" });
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
    if (entry.contains("integrity"))
        process.token_integrity = read_integrity(entry["integrity"], where + ".integrity");
    world.processes[process.id] = process;
}

void read_icon(const json& entry, SimWorld& world, const std::string& where)
{
    check_keys(entry, where, { "handle", "size", "colour", "alpha", "monochrome", "unreadable" });
    SimIcon icon;
    if (!entry.contains("handle") || !entry["handle"].is_number_integer()
        || entry["handle"].get<IconHandle>() == kNoIcon || entry["handle"].get<IconHandle>() == -1)
        fail(where, "needs an integer \"handle\" other than 0 and -1");
    icon.handle = entry["handle"].get<IconHandle>();
    if (world.icons.contains(icon.handle))
        fail(where, "duplicate icon handle " + std::to_string(icon.handle));
    if (entry.contains("size")) {
        const json& size = entry["size"];
        if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer()
            || size[0].get<int>() < 1 || size[1].get<int>() < 1)
            fail(where + ".size", "must be [width, height], each at least 1");
        icon.size = PixelSize { size[0].get<int>(), size[1].get<int>() };
    }
    if (entry.contains("colour"))
        icon.colour = read_colour(entry["colour"], where + ".colour");
    if (entry.contains("alpha")) {
        const json& alpha = entry["alpha"];
        if (alpha == "own")
            icon.alpha = SimIconAlpha::Own;
        else if (alpha == "mask")
            icon.alpha = SimIconAlpha::Mask;
        else if (alpha == "none")
            icon.alpha = SimIconAlpha::None;
        else
            fail(where + ".alpha", "must be \"own\", \"mask\" or \"none\"");
    }
    icon.monochrome = entry.value("monochrome", false);
    icon.unreadable = entry.value("unreadable", false);
    world.icons[icon.handle] = icon;
}

void read_executable_icons(const json& entry, SimWorld& world, const std::string& where)
{
    check_keys(entry, where, { "path", "large", "small" });
    if (!entry.contains("path") || !entry["path"].is_string())
        fail(where, "needs a \"path\"");
    SimExecutableIcons icons;
    if (entry.contains("large"))
        icons.large_icon = read_icon_handle(entry["large"], where + ".large");
    if (entry.contains("small"))
        icons.small_icon = read_icon_handle(entry["small"], where + ".small");
    world.executable_icons[text::utf8_to_utf16(entry["path"].get<std::string>())] = icons;
}

void read_timeline_step(const json& entry, const SimWorld& world, SimWorld& timeline_windows, SimTimelineStep& step,
    const std::string& where)
{
    check_keys(entry, where, { "at_ms", "open", "close" });
    if (!entry.contains("at_ms"))
        fail(where, "needs \"at_ms\"");
    step.at = read_milliseconds(entry["at_ms"], where + ".at_ms");
    if (entry.contains("close")) {
        if (!entry["close"].is_number_integer())
            fail(where + ".close", "must be a window handle");
        step.close = entry["close"].get<WindowHandle>();
    }
    if (entry.contains("open")) {
        const std::size_t first = timeline_windows.windows.size();
        read_window(entry["open"], kNoWindow, timeline_windows, where + ".open");
        if (world.find(timeline_windows.windows[first].handle))
            fail(where + ".open",
                "hwnd " + std::to_string(timeline_windows.windows[first].handle) + " exists from the start");
        step.open.assign(
            timeline_windows.windows.begin() + static_cast<std::ptrdiff_t>(first), timeline_windows.windows.end());
    }
}

void read_timeline(const json& timeline, SimWorld& world)
{
    if (!timeline.is_array())
        fail("timeline", "must be an array");
    // Windows opened later still need handles of their own.
    SimWorld timeline_windows;
    std::size_t index = 0;
    for (const json& entry : timeline) {
        SimTimelineStep step;
        read_timeline_step(entry, world, timeline_windows, step, "timeline[" + std::to_string(index++) + "]");
        if (!world.timeline.empty() && step.at < world.timeline.back().at)
            fail("timeline[" + std::to_string(index - 1) + "]", "steps must come in order of \"at_ms\"");
        world.timeline.push_back(std::move(step));
    }
}

void read_dock(const json& dock, SimWorld& world)
{
    check_keys(dock, "dock", { "pid", "elevated", "integrity", "executable", "tid" });
    world.own_process_id = dock.value("pid", world.own_process_id);
    world.own_thread_id = dock.value("tid", world.own_thread_id);
    if (dock.contains("elevated"))
        world.own_token_elevation = read_elevation(dock["elevated"], "dock.elevated");
    if (dock.contains("integrity"))
        world.own_token_integrity = read_integrity(dock["integrity"], "dock.integrity");
    if (dock.contains("executable"))
        world.own_executable_path = read_optional_text(dock["executable"], "dock.executable");
}

} // namespace

std::expected<SimWorld, std::string> parse_scenario(const json& scenario)
{
    try {
        check_keys(scenario, "scenario",
            { "description", "dock", "processes", "windows", "foreground", "enum_duplicates", "foreground_lock",
                "icons", "executable_icons", "timeline", "monitors", "taskbar", "system_dpi", "work_area_fails",
                "app_bar_delay_ms", "app_bar_release_delay_ms", "app_bars_shrink_work_area", "app_bars", "folder_view",
                "virtual_screen_origin", "com_fails", "temp_directory", "key_inputs_inserted", "program_start_error",
                "pointer_down", "environment", "files", "commands", "process_start_fails" });
        SimWorld world;
        scenario::read_screen(scenario, world);
        if (scenario.contains("dock"))
            read_dock(scenario["dock"], world);
        std::size_t index = 0;
        for (const json& process : scenario.value("processes", json::array()))
            read_process(process, world, "processes[" + std::to_string(index++) + "]");
        index = 0;
        for (const json& window : scenario.value("windows", json::array()))
            read_window(window, kNoWindow, world, "windows[" + std::to_string(index++) + "]");
        world.foreground = scenario.value("foreground", kNoWindow);
        world.foreground_lock = scenario.value("foreground_lock", true);
        world.pointer_down = scenario.value("pointer_down", false);
        index = 0;
        for (const json& icon : scenario.value("icons", json::array()))
            read_icon(icon, world, "icons[" + std::to_string(index++) + "]");
        index = 0;
        for (const json& entry : scenario.value("executable_icons", json::array()))
            read_executable_icons(entry, world, "executable_icons[" + std::to_string(index++) + "]");
        if (scenario.contains("timeline"))
            read_timeline(scenario["timeline"], world);
        scenario::read_programs(scenario, world);
        world.enum_duplicates = scenario.value("enum_duplicates", std::vector<WindowHandle> {});
        return world;
    } catch (const ScenarioError& error) {
        return std::unexpected(error.message);
    } catch (const json::exception& error) {
        return std::unexpected(std::string("scenario: ") + error.what());
    }
}

std::expected<SimWorld, std::string> load_scenario_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected("cannot open scenario file " + path);
    std::ostringstream text;
    text << file.rdbuf();
    auto [scenario, too_deep] = text::parse_depth_capped<json>(text.str(), text::kMaxJsonDepth, true);
    if (too_deep)
        return std::unexpected(
            "scenario file " + path + " nests deeper than " + std::to_string(text::kMaxJsonDepth) + " levels");
    if (scenario.is_discarded())
        return std::unexpected("scenario file " + path + " is not valid JSON");
    auto world = parse_scenario(scenario);
    if (!world)
        return std::unexpected(path + ": " + world.error());
    return world;
}

} // namespace nimbradock::os::sim
