#pragma once
// The release manifest the update endpoint serves (docs/updates.md): the newest release's
// version, notes and date, and per platform the installer's address, size and signature.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "updater/semantic_version.h"

namespace nimbradock::updater {

// A release larger than this is refused before anything is downloaded.
inline constexpr std::uint64_t kMaxReleaseBytes = 512ull * 1024 * 1024;

struct ReleaseFile {
    std::string url; // https only
    std::uint64_t size = 0; // in bytes, 1..kMaxReleaseBytes
    std::string signature; // the signature file's text
};

struct ReleaseManifest {
    std::string version_text;
    SemanticVersion version;
    std::string notes;
    std::string pub_date;
    std::map<std::string, ReleaseFile, std::less<>> platforms; // by platform name, e.g. "windows-x86_64"
};

std::expected<ReleaseManifest, std::string> parse_release_manifest(std::string_view text);

// An "https://" address with a host and without spaces, control characters or user information.
bool is_https_address(std::string_view url);

} // namespace nimbradock::updater
