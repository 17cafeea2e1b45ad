#include "channel/command_args.h"

#include <limits>
#include <stdexcept>

#include "browser_auth/firebase_web_config.h"

namespace nimbradock {
namespace {

using Decoded = std::expected<ArgValue, std::string>;

std::string describe(const Json& value)
{
    std::string text = value.dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

std::expected<std::int64_t, std::string> decode_handle(const Json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::unexpected("window handle " + describe(value) + " is out of range");
        return static_cast<std::int64_t>(number);
    }
    return std::unexpected("expected a window handle (an integer), got " + describe(value));
}

std::expected<std::int32_t, std::string> decode_int(const Json& value)
{
    auto number = decode_handle(value);
    if (!number || *number < std::numeric_limits<std::int32_t>::min()
        || *number > std::numeric_limits<std::int32_t>::max())
        return std::unexpected("expected a 32-bit integer, got " + describe(value));
    return static_cast<std::int32_t>(*number);
}

template<typename T, typename F>
std::expected<std::vector<T>, std::string> decode_array(const Json& value, std::string_view what, F element)
{
    if (!value.is_array())
        return std::unexpected("expected an array of " + std::string(what) + ", got " + describe(value));
    std::vector<T> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto decoded = element(value[i]);
        if (!decoded)
            return std::unexpected("element " + std::to_string(i) + ": " + decoded.error());
        out.push_back(std::move(*decoded));
    }
    return out;
}

std::expected<std::string, std::string> decode_text(const Json& value)
{
    if (!value.is_string())
        return std::unexpected("expected a string, got " + describe(value));
    return value.get<std::string>();
}

std::expected<TileSlot, std::string> decode_tile_slot(const Json& value)
{
    if (!value.is_object())
        return std::unexpected("expected a tile slot object, got " + describe(value));
    TileSlot slot;
    auto handle = value.contains("hwnd") ? decode_handle(value["hwnd"]) : std::unexpected(std::string("missing hwnd"));
    if (!handle)
        return std::unexpected("hwnd: " + handle.error());
    slot.hwnd = *handle;
    const std::pair<const char*, float*> fractions[]
        = { { "x_pct", &slot.x_pct }, { "y_pct", &slot.y_pct }, { "w_pct", &slot.w_pct }, { "h_pct", &slot.h_pct } };
    for (const auto& [key, target] : fractions) {
        if (!value.contains(key))
            return std::unexpected(std::string("missing ") + key);
        if (!value[key].is_number())
            return std::unexpected(std::string(key) + ": expected a number, got " + describe(value[key]));
        *target = static_cast<float>(value[key].get<double>());
    }
    return slot;
}

// The identity project's configuration is checked by the sign-in module that uses it, so the
// rule lives in one place; the decoded value travels on as its JSON form.
std::expected<Json, std::string> decode_firebase_config(const Json& value)
{
    auto config = browser_auth::decode_firebase_web_config(value);
    if (!config)
        return std::unexpected(config.error());
    return browser_auth::to_json(*config);
}

Decoded decode_value(ArgType type, const Json& value)
{
    auto wrap = [](auto decoded) -> Decoded {
        if (!decoded)
            return std::unexpected(decoded.error());
        return ArgValue(std::move(*decoded));
    };
    switch (type) {
    case ArgType::Handle:
        return wrap(decode_handle(value));
    case ArgType::Handles:
        return wrap(decode_array<std::int64_t>(value, "window handles", decode_handle));
    case ArgType::Int:
        return wrap(decode_int(value));
    case ArgType::Bool:
        if (!value.is_boolean())
            return std::unexpected("expected true or false, got " + describe(value));
        return ArgValue(value.get<bool>());
    case ArgType::Text:
        return wrap(decode_text(value));
    case ArgType::Texts:
        return wrap(decode_array<std::string>(value, "strings", decode_text));
    case ArgType::Position: {
        auto position = value.is_string() ? parse_dock_position(value.get<std::string>()) : std::nullopt;
        if (!position)
            return std::unexpected("expected one of \"top\", \"bottom\", \"left\", \"right\", got " + describe(value));
        return ArgValue(*position);
    }
    case ArgType::Rect: {
        if (!value.is_array() || value.size() != 4)
            return std::unexpected("expected an array of exactly 4 integers, got " + describe(value));
        auto numbers = decode_array<std::int32_t>(value, "integers", decode_int);
        if (!numbers)
            return std::unexpected(numbers.error());
        const auto& n = *numbers;
        return ArgValue(os::Rect { n[0], n[1], n[2], n[3] });
    }
    case ArgType::TileSlots:
        return wrap(decode_array<TileSlot>(value, "tile slots", decode_tile_slot));
    case ArgType::FirebaseConfig:
        return wrap(decode_firebase_config(value));
    }
    return std::unexpected(std::string("unsupported argument type"));
}

} // namespace

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::expected<Args, std::string> decode_args(
    std::string_view command, const std::vector<Parameter>& parameters, const Json& args)
{
    static const Json no_args = Json::object();
    const Json& object = args.is_null() ? no_args : args;
    if (!object.is_object())
        return std::unexpected(
            "invalid args for command `" + std::string(command) + "`: expected a JSON object, got " + describe(args));
    Args decoded;
    for (const Parameter& arg : parameters) {
        const std::string key(arg.key);
        const bool given = object.contains(key) && !object[key].is_null();
        if (!given) {
            if (arg.presence == Presence::Required)
                return std::unexpected(argument_error(command, arg.key, "missing required key"));
            decoded.set(arg.key, std::monostate {});
            continue;
        }
        auto value = decode_value(arg.type, object[key]);
        if (!value)
            return std::unexpected(argument_error(command, arg.key, value.error()));
        decoded.set(arg.key, std::move(*value));
    }
    return decoded;
}

template<typename T> const T& Args::get(std::string_view key) const
{
    auto found = m_values.find(key);
    // A body asking for a key or type its table row does not declare is a programming error.
    if (found == m_values.end() || !std::holds_alternative<T>(found->second))
        throw std::logic_error("command body read undeclared argument " + std::string(key));
    return std::get<T>(found->second);
}

template<typename T> std::optional<T> Args::optional(std::string_view key) const
{
    auto found = m_values.find(key);
    if (found == m_values.end() || !std::holds_alternative<T>(found->second))
        return std::nullopt;
    return std::get<T>(found->second);
}

template const std::int64_t& Args::get(std::string_view) const;
template const std::vector<std::int64_t>& Args::get(std::string_view) const;
template const std::int32_t& Args::get(std::string_view) const;
template const bool& Args::get(std::string_view) const;
template const std::string& Args::get(std::string_view) const;
template const std::vector<std::string>& Args::get(std::string_view) const;
template const DockPosition& Args::get(std::string_view) const;
template const os::Rect& Args::get(std::string_view) const;
template const std::vector<TileSlot>& Args::get(std::string_view) const;
template const Json& Args::get(std::string_view) const;
template std::optional<std::int64_t> Args::optional(std::string_view) const;
template std::optional<std::vector<std::int64_t>> Args::optional(std::string_view) const;
template std::optional<std::int32_t> Args::optional(std::string_view) const;
template std::optional<bool> Args::optional(std::string_view) const;
template std::optional<std::string> Args::optional(std::string_view) const;
template std::optional<DockPosition> Args::optional(std::string_view) const;
template std::optional<os::Rect> Args::optional(std::string_view) const;

} // namespace nimbradock
