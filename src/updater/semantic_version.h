#pragma once
// Versions as semantic versions (major.minor.patch, an optional pre-release after "-", optional
// build metadata after "+"), compared by their precedence: a release is offered only when it
// is newer than the running program.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nimbradock::updater {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release; // the dot-separated identifiers after "-"
    std::string build; // after "+"; plays no part in precedence
};

// Strict: no leading "v", no leading zeros in numbers, identifiers of [0-9A-Za-z-] only.
std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

// Precedence: numbers first; a pre-release ranks below its release; pre-release identifiers
// compare one by one, numbers numerically and below text, a longer list above its prefix.
// Build metadata is ignored, so 1.0.0+a and 1.0.0+b are equivalent.
std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

} // namespace nimbradock::updater
