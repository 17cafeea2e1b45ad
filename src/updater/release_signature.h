#pragma once
// Whether a downloaded release file carries a good signature by the configured key, and what the
// signature's trusted comment says about it.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "updater/crypto_primitives.h"
#include "updater/minisign_format.h"

namespace nimbradock::updater {

// Verifies a release file's signature over its bytes as they are fed, in order (the file is never
// read by its name, so what is verified is what the caller goes on to use).
class ReleaseVerifier {
public:
    ReleaseVerifier(FileSignature signature, PublicKey key);

    void update(std::span<const std::uint8_t> bytes);
    // The key ids match, the signature covers the bytes fed, and the trusted comment is signed with
    // it. The error says which of these failed.
    std::expected<void, std::string> finish();

private:
    FileSignature m_signature;
    PublicKey m_key;
    Blake2b512 m_hash;
};

// A field of a trusted comment made of tab-separated "name:value" fields, as the release signing
// script writes them ("timestamp:…\tfile:…\tversion:…\tplatform:…").
std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name);

} // namespace nimbradock::updater
