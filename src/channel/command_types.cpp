#include "channel/command_types.h"

#include <array>
#include <utility>

namespace nimbradock {
namespace {

constexpr std::array<std::pair<std::string_view, DockPosition>, 4> kPositions = { {
    { "top", DockPosition::Top },
    { "bottom", DockPosition::Bottom },
    { "left", DockPosition::Left },
    { "right", DockPosition::Right },
} };

} // namespace

std::optional<DockPosition> parse_dock_position(std::string_view text)
{
    for (const auto& [name, position] : kPositions) {
        if (name == text)
            return position;
    }
    return std::nullopt;
}

std::string_view to_string(DockPosition position)
{
    for (const auto& [name, value] : kPositions) {
        if (value == position)
            return name;
    }
    return "top";
}

Json to_json(const TileSlot& slot)
{
    Json json;
    json["hwnd"] = slot.hwnd;
    json["x_pct"] = slot.x_pct;
    json["y_pct"] = slot.y_pct;
    json["w_pct"] = slot.w_pct;
    json["h_pct"] = slot.h_pct;
    return json;
}

} // namespace nimbradock
