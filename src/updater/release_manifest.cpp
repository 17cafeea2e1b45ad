#include "updater/release_manifest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "text/json_depth.h"

namespace nimbradock::updater {
namespace {

using nlohmann::json;

std::expected<std::string, std::string> text_field(
    const json& object, std::string_view key, std::string_view where, bool required)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required)
            return std::unexpected(std::string(where) + " has no \"" + std::string(key) + "\"");
        return std::string();
    }
    if (!found->is_string())
        return std::unexpected(std::string(where) + "'s \"" + std::string(key) + "\" is not text");
    return found->get<std::string>();
}

std::expected<ReleaseFile, std::string> parse_release_file(const json& entry, const std::string& platform)
{
    const std::string where = "the release for " + platform;
    if (!entry.is_object())
        return std::unexpected(where + " is not an object");
    ReleaseFile file;
    auto url = text_field(entry, "url", where, true);
    if (!url)
        return std::unexpected(url.error());
    if (!is_https_address(*url))
        return std::unexpected(where + " is not at an https address");
    file.url = std::move(*url);
    auto size = entry.find("size");
    if (size == entry.end() || !size->is_number_unsigned() || size->get<std::uint64_t>() == 0)
        return std::unexpected(where + " has no positive whole \"size\"");
    file.size = size->get<std::uint64_t>();
    if (file.size > kMaxReleaseBytes)
        return std::unexpected(where + " is larger than the " + std::to_string(kMaxReleaseBytes) + " bytes allowed");
    auto signature = text_field(entry, "signature", where, true);
    if (!signature)
        return std::unexpected(signature.error());
    file.signature = std::move(*signature);
    return file;
}

} // namespace

bool is_https_address(std::string_view url)
{
    constexpr std::string_view kScheme = "https://";
    if (!url.starts_with(kScheme))
        return false;
    if (std::ranges::any_of(url, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return false;
    std::string_view authority = url.substr(kScheme.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    return !authority.empty() && authority.find('@') == std::string_view::npos && authority.front() != ':';
}

std::expected<ReleaseManifest, std::string> parse_release_manifest(std::string_view text)
{
    auto [root, too_deep] = text::parse_depth_capped<json>(text);
    if (too_deep)
        return std::unexpected(
            "the release manifest nests deeper than " + std::to_string(text::kMaxJsonDepth) + " levels");
    if (root.is_discarded())
        return std::unexpected(std::string("the release manifest is not valid JSON"));
    if (!root.is_object())
        return std::unexpected(std::string("the release manifest is not a JSON object"));
    ReleaseManifest manifest;
    auto version = text_field(root, "version", "the release manifest", true);
    if (!version)
        return std::unexpected(version.error());
    auto parsed = parse_semantic_version(*version);
    if (!parsed)
        return std::unexpected("the release manifest's version " + parsed.error());
    manifest.version_text = std::move(*version);
    manifest.version = std::move(*parsed);
    auto notes = text_field(root, "notes", "the release manifest", false);
    auto date = text_field(root, "pub_date", "the release manifest", false);
    if (!notes)
        return std::unexpected(notes.error());
    if (!date)
        return std::unexpected(date.error());
    manifest.notes = std::move(*notes);
    manifest.pub_date = std::move(*date);
    auto platforms = root.find("platforms");
    if (platforms == root.end() || !platforms->is_object())
        return std::unexpected(std::string("the release manifest has no \"platforms\" object"));
    for (const auto& [name, entry] : platforms->items()) {
        auto file = parse_release_file(entry, name);
        if (!file)
            return std::unexpected("the release manifest: " + file.error());
        manifest.platforms.emplace(name, std::move(*file));
    }
    return manifest;
}

} // namespace nimbradock::updater
