// The scenario reader's shared pieces.

#include "os/sim/scenario_reading.h"

#include <algorithm>
#include <chrono>

#include "text/unicode.h"

namespace nimbradock::os::sim::scenario {

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw ScenarioError { where + ": " + what };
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
    return Rect { value[0].get<std::int32_t>(), value[1].get<std::int32_t>(), value[2].get<std::int32_t>(),
        value[3].get<std::int32_t>() };
}

Duration read_milliseconds(const json& value, const std::string& where)
{
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
        fail(where, "must be a non-negative number of milliseconds");
    return std::chrono::milliseconds(value.get<std::int64_t>());
}

} // namespace nimbradock::os::sim::scenario
