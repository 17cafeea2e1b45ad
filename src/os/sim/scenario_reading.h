#pragma once
// The pieces every part of the scenario reader shares: the error that names the offending
// entry, the check for unknown keys, and readers of the common value forms.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "os/clock.h"
#include "os/sim/sim_world.h"
#include "os/types.h"

namespace nimbradock::os::sim::scenario {

using nlohmann::json;

struct ScenarioError {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what);
// `object` must be an object whose keys are all in `allowed`.
void check_keys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed);
std::optional<std::u16string> read_optional_text(const json& value, const std::string& where);
Rect read_rect(const json& value, const std::string& where);
Duration read_milliseconds(const json& value, const std::string& where);

// The keys of the monitors, the taskbar, app bars, the desktop folder view and the temporary
// directory (docs/simulated-desktop.md).
void read_screen(const json& scenario, SimWorld& world);
// A window's "dpi", "region" and "region_fails".
void read_window_screen(const json& entry, SimWindow& window, const std::string& where);

// One top-level window of `windows[]` (with its children), appended to `world.windows`.
void read_top_level_window(const json& entry, SimWorld& world, const std::string& where);
// The environment, the scenario's files, the commands and whether starting programs fails.
void read_programs(const json& scenario, SimWorld& world);

} // namespace nimbradock::os::sim::scenario
