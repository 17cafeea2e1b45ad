#include "updater/release_signature.h"

#include <utility>
#include <vector>

namespace nimbradock::updater {

ReleaseVerifier::ReleaseVerifier(FileSignature signature, PublicKey key)
    : m_signature(std::move(signature))
    , m_key(key)
{
}

void ReleaseVerifier::update(std::span<const std::uint8_t> bytes)
{
    m_hash.update(bytes);
}

std::expected<void, std::string> ReleaseVerifier::finish()
{
    if (m_signature.key_id != m_key.key_id)
        return std::unexpected("the release is signed by another key (key id " + key_id_text(m_signature.key_id)
            + ", expected " + key_id_text(m_key.key_id) + ")");
    const Blake2b512Digest digest = m_hash.digest();
    if (!ed25519_verify(m_key.key, digest, m_signature.signature))
        return std::unexpected(std::string("the release's signature does not match the file"));
    std::vector<std::uint8_t> signed_comment(m_signature.signature.begin(), m_signature.signature.end());
    signed_comment.insert(signed_comment.end(), m_signature.trusted_comment.begin(), m_signature.trusted_comment.end());
    if (!ed25519_verify(m_key.key, signed_comment, m_signature.comment_signature))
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
