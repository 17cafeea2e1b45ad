#include "updater/semantic_version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace nimbradock::updater {
namespace {

bool is_digits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::expected<std::uint64_t, std::string> number(std::string_view text, std::string_view what)
{
    if (!is_digits(text))
        return std::unexpected(std::string(what) + " is not a number");
    if (text.size() > 1 && text.front() == '0')
        return std::unexpected(std::string(what) + " has a leading zero");
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::unexpected(std::string(what) + " is too large");
    return value;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b)
{
    const bool a_number = is_digits(a);
    const bool b_number = is_digits(b);
    if (a_number && b_number) {
        // Equal-length digit strings without leading zeros compare as their numbers.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_number != b_number)
        return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text)
{
    auto fail = [&](std::string_view reason) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely about a chain of + on strings here.
        std::string message = "\"";
        message.append(text).append("\" is not a semantic version: ").append(reason);
        return std::unexpected(std::move(message));
    };
    SemanticVersion version;
    std::string_view rest = text;
    if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        for (std::string_view identifier : split(version.build, '.')) {
            if (!is_identifier(identifier))
                return fail("the build metadata has an empty or invalid identifier");
        }
        rest = rest.substr(0, plus);
    }
    if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        for (std::string_view identifier : split(rest.substr(dash + 1), '.')) {
            if (!is_identifier(identifier))
                return fail("the pre-release has an empty or invalid identifier");
            if (is_digits(identifier) && identifier.size() > 1 && identifier.front() == '0')
                return fail("a numeric pre-release identifier has a leading zero");
            version.pre_release.emplace_back(identifier);
        }
        rest = rest.substr(0, dash);
    }
    std::vector<std::string_view> core = split(rest, '.');
    if (core.size() != 3)
        return fail("it needs major.minor.patch");
    std::uint64_t* fields[] = { &version.major, &version.minor, &version.patch };
    const char* names[] = { "the major version", "the minor version", "the patch version" };
    for (std::size_t i = 0; i < 3; ++i) {
        auto value = number(core[i], names[i]);
        if (!value)
            return fail(value.error());
        *fields[i] = *value;
    }
    return version;
}

std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b)
{
    if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); std::is_neq(order))
        return order;
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() <=> b.pre_release.empty();
    const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (auto order = compare_identifier(a.pre_release[i], b.pre_release[i]); std::is_neq(order))
            return order;
    }
    return a.pre_release.size() <=> b.pre_release.size();
}

} // namespace nimbradock::updater
