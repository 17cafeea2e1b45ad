#pragma once
// Value types that travel on the command channel, with their JSON forms.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "os/types.h"

namespace nimbradock {

using Json = nlohmann::ordered_json;

enum class DockPosition { Top = 0, Bottom = 1, Left = 2, Right = 3 };

std::optional<DockPosition> parse_dock_position(std::string_view text);
std::string_view to_string(DockPosition position);

// One window and its slot as fractions of the tiling area.
struct TileSlot {
    os::WindowHandle hwnd = os::kNoWindow;
    float x_pct = 0;
    float y_pct = 0;
    float w_pct = 0;
    float h_pct = 0;
};

Json to_json(const TileSlot& slot);

} // namespace nimbradock
