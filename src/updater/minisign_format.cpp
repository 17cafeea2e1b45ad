#include "updater/minisign_format.h"

#include <algorithm>
#include <vector>

#include "imaging/base64.h"

namespace nimbradock::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kPublicKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;

// The lines of `text`; one final line end is allowed, "\r\n" counts as "\n".
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::expected<std::vector<std::uint8_t>, std::string> decode(
    std::string_view line, std::size_t size, std::string_view what)
{
    auto bytes = imaging::base64_decode(line);
    if (!bytes)
        return std::unexpected(std::string(what) + " is not valid base64");
    if (bytes->size() != size)
        return std::unexpected(
            std::string(what) + " holds " + std::to_string(bytes->size()) + " bytes, not " + std::to_string(size));
    return std::move(*bytes);
}

template<std::size_t N> std::array<std::uint8_t, N> take(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::array<std::uint8_t, N> out {};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
    return out;
}

} // namespace

std::expected<PublicKey, std::string> parse_public_key_file(std::string_view text)
{
    std::vector<std::string_view> lines = lines_of(text);
    if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
        return std::unexpected(std::string("the public key is not a key file: a comment line and a key line"));
    auto bytes = decode(lines[1], kPublicKeyBytes, "the public key line");
    if (!bytes)
        return std::unexpected(bytes.error());
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return std::unexpected(std::string("the public key is not an Ed25519 key"));
    return PublicKey { .key_id = take<8>(*bytes, 2), .key = take<32>(*bytes, 10) };
}

std::expected<PublicKey, std::string> parse_configured_public_key(std::string_view text)
{
    auto file = imaging::base64_decode(text);
    if (!file)
        return std::unexpected(std::string("the configured public key is not valid base64"));
    auto key = parse_public_key_file(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
    if (!key)
        return std::unexpected("the configured public key: " + key.error());
    return key;
}

std::expected<FileSignature, std::string> parse_signature_file(std::string_view text)
{
    std::vector<std::string_view> lines = lines_of(text);
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
        return std::unexpected(std::string(
            "the signature is not a signature file: comment, signature, trusted comment and comment signature lines"));
    auto signature = decode(lines[1], kSignatureBytes, "the signature line");
    if (!signature)
        return std::unexpected(signature.error());
    const std::string_view algorithm(reinterpret_cast<const char*>(signature->data()), 2);
    if (algorithm == "Ed")
        return std::unexpected(std::string("legacy signatures are not accepted; sign with the prehashed form"));
    if (algorithm != "ED")
        return std::unexpected(std::string("the signature is not an Ed25519 signature"));
    const std::string_view trusted_comment = lines[2].substr(kTrustedPrefix.size());
    if (trusted_comment.size() > kMaxTrustedCommentBytes)
        return std::unexpected(
            "the trusted comment is longer than " + std::to_string(kMaxTrustedCommentBytes) + " bytes");
    FileSignature parsed;
    parsed.key_id = take<8>(*signature, 2);
    parsed.signature = take<64>(*signature, 10);
    parsed.trusted_comment = std::string(trusted_comment);
    auto comment_signature = decode(lines[3], 64, "the trusted comment's signature line");
    if (!comment_signature)
        return std::unexpected(comment_signature.error());
    parsed.comment_signature = take<64>(*comment_signature, 0);
    return parsed;
}

std::string key_id_text(const KeyId& key_id)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        text.push_back(kDigits[*byte >> 4]);
        text.push_back(kDigits[*byte & 0xF]);
    }
    return text;
}

} // namespace nimbradock::updater
