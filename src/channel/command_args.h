#pragma once
// Decoding a command's JSON arguments by the types of the command table.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "channel/command_types.h"

namespace nimbradock {

enum class ArgType {
    Handle, // signed 64-bit window handle
    Handles, // array of handles
    Int, // signed 32-bit integer
    Bool,
    Text,
    Texts, // array of text
    Position, // DockPosition
    Rect, // [left, top, right, bottom], each an int
    TileSlots, // array of TileSlot
    FirebaseConfig, // the identity project's web configuration, six required text fields
};

enum class Presence { Required, Optional };

struct Parameter {
    std::string_view key;
    ArgType type;
    Presence presence = Presence::Required;
};

using ArgValue = std::variant<std::monostate, std::int64_t, std::vector<std::int64_t>, std::int32_t, bool, std::string,
    std::vector<std::string>, DockPosition, os::Rect, std::vector<TileSlot>, Json>;

// The decoded arguments of one command call. Accessors are typed by the table; an optional
// argument that was null or left out reads as nothing.
class Args {
public:
    std::int64_t handle(std::string_view key) const { return get<std::int64_t>(key); }
    std::optional<std::int64_t> optional_handle(std::string_view key) const { return optional<std::int64_t>(key); }
    const std::vector<std::int64_t>& handles(std::string_view key) const { return get<std::vector<std::int64_t>>(key); }
    std::optional<std::vector<std::int64_t>> optional_handles(std::string_view key) const
    {
        return optional<std::vector<std::int64_t>>(key);
    }
    std::int32_t integer(std::string_view key) const { return get<std::int32_t>(key); }
    std::optional<std::int32_t> optional_integer(std::string_view key) const { return optional<std::int32_t>(key); }
    bool boolean(std::string_view key) const { return get<bool>(key); }
    std::optional<bool> optional_boolean(std::string_view key) const { return optional<bool>(key); }
    const std::string& text(std::string_view key) const { return get<std::string>(key); }
    std::optional<std::string> optional_text(std::string_view key) const { return optional<std::string>(key); }
    const std::vector<std::string>& texts(std::string_view key) const { return get<std::vector<std::string>>(key); }
    DockPosition position(std::string_view key) const { return get<DockPosition>(key); }
    std::optional<DockPosition> optional_position(std::string_view key) const { return optional<DockPosition>(key); }
    const os::Rect& rect(std::string_view key) const { return get<os::Rect>(key); }
    std::optional<os::Rect> optional_rect(std::string_view key) const { return optional<os::Rect>(key); }
    const std::vector<TileSlot>& tile_slots(std::string_view key) const { return get<std::vector<TileSlot>>(key); }
    const Json& object(std::string_view key) const { return get<Json>(key); }

    void set(std::string_view key, ArgValue value) { m_values[std::string(key)] = std::move(value); }

private:
    template<typename T> const T& get(std::string_view key) const;
    template<typename T> std::optional<T> optional(std::string_view key) const;

    std::map<std::string, ArgValue, std::less<>> m_values;
};

// Decodes `args` (a JSON object, or null for none) by `parameters` in order. The first argument that
// is missing or does not decode gives the argument error, which names command, key and reason.
std::expected<Args, std::string> decode_args(
    std::string_view command, const std::vector<Parameter>& parameters, const Json& args);

// The argument error text.
std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);

} // namespace nimbradock
