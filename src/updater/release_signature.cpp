#include "updater/release_signature.h"

#include <fstream>
#include <vector>

#include "updater/crypto_primitives.h"

namespace nimbradock::updater {
namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

// Feeds the file to `consume` in pieces; false when it cannot be read to its end.
template<typename Consume> bool read_file(const std::filesystem::path& file, Consume consume)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> buffer(kReadChunkBytes);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        consume(std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), count));
    }
    return in.eof();
}

} // namespace

std::expected<void, std::string> verify_release_file(
    const std::filesystem::path& file, const FileSignature& signature, const PublicKey& key)
{
    if (signature.key_id != key.key_id)
        return std::unexpected("the release is signed by another key (key id " + key_id_text(signature.key_id)
            + ", expected " + key_id_text(key.key_id) + ")");
    std::vector<std::uint8_t> message;
    bool read = false;
    if (signature.content == SignedContent::FileHash) {
        Blake2b512 hash;
        read = read_file(file, [&](std::span<const std::uint8_t> bytes) { hash.update(bytes); });
        const Blake2b512Digest digest = hash.digest();
        message.assign(digest.begin(), digest.end());
    } else {
        read = read_file(file,
            [&](std::span<const std::uint8_t> bytes) { message.insert(message.end(), bytes.begin(), bytes.end()); });
    }
    if (!read)
        return std::unexpected("cannot read the downloaded release " + file.string());
    if (!ed25519_verify(key.key, message, signature.signature))
        return std::unexpected(std::string("the release's signature does not match the file"));
    std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (!ed25519_verify(key.key, signed_comment, signature.comment_signature))
        return std::unexpected(std::string("the signature's trusted comment does not verify"));
    return {};
}

std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name)
{
    while (!comment.empty()) {
        std::size_t end = comment.find('\t');
        std::string_view field = comment.substr(0, end);
        if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':')
            return std::string(field.substr(name.size() + 1));
        if (end == std::string_view::npos)
            break;
        comment.remove_prefix(end + 1);
    }
    return std::nullopt;
}

} // namespace nimbradock::updater
