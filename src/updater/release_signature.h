#pragma once
// Whether a downloaded release file carries a good signature by the configured key, and what the
// signature's trusted comment says about it.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "updater/minisign_format.h"

namespace nimbradock::updater {

// The key ids match, the signature covers the file as it is on disk, and the trusted comment is
// signed with it. The error says which of these failed.
std::expected<void, std::string> verify_release_file(
    const std::filesystem::path& file, const FileSignature& signature, const PublicKey& key);

// A field of a trusted comment made of tab-separated "name:value" fields, as the release signing
// script writes them ("timestamp:…\tfile:…\tversion:…\tplatform:…").
std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name);

} // namespace nimbradock::updater
