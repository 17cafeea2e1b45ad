#pragma once
// JSON that comes from outside the process (a page, a browser, a server, a file, a command line),
// parsed with a cap on nesting. The parser itself keeps its own stack, but copying, printing and
// comparing a value recurse once per level, so a few kilobytes of brackets would otherwise take
// the process down. Containers deeper than the cap are left out of the result and reported.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nimbradock::text {

// Deep enough for every message, manifest and scenario we read; far below what recursion over a
// value can take on any thread's stack.
inline constexpr int kMaxJsonDepth = 64;

template<typename BasicJson> struct DepthCappedJson {
    BasicJson value; // discarded when the text is not JSON
    bool too_deep = false; // containers nested deeper than the cap were left out
};

// `comments`: whether /* */ and // comments are allowed (scenario files).
template<typename BasicJson>
DepthCappedJson<BasicJson> parse_depth_capped(
    std::string_view text, int max_depth = kMaxJsonDepth, bool comments = false)
{
    DepthCappedJson<BasicJson> result;
    using Event = typename BasicJson::parse_event_t;
    // `depth` counts the containers around the one that starts: 0 for the outermost.
    auto within = [&result, max_depth](int depth, Event event, BasicJson&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= max_depth) {
            result.too_deep = true;
            return false;
        }
        return true;
    };
    result.value = BasicJson::parse(text, within, false, comments);
    return result;
}

} // namespace nimbradock::text
