#pragma once
// Signs test releases the way the release script does (Ed25519 over the BLAKE2b-512 hash, a
// trusted comment with version and platform), with keys made from fixed seeds.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "updater/minisign_format.h"

namespace nimbradock::updater::testing {

class TestSigner {
public:
    // The same seed and key id always give the same key.
    TestSigner(std::uint8_t seed_byte, KeyId key_id);

    // The key as the build configures it: base64 of the public key file.
    std::string configured_public_key() const;
    // A signature file for `content` with this trusted comment.
    std::string sign(std::span<const std::uint8_t> content, std::string_view trusted_comment) const;
    // A signature file of the legacy form ("Ed", the file itself signed); libgcrypt signs messages
    // under 64 KiB only.
    std::string sign_legacy(std::span<const std::uint8_t> content, std::string_view trusted_comment) const;
    // A signature file with this algorithm and signature, its trusted comment signed by this key.
    std::string signature_file(
        std::string_view algorithm, const Ed25519Signature& signature, std::string_view trusted_comment) const;
    // The usual trusted comment for a release.
    static std::string release_comment(std::string_view version, std::string_view platform);

private:
    std::array<std::uint8_t, 32> m_seed {};
    Ed25519PublicKey m_public {};
    KeyId m_key_id {};
};

std::span<const std::uint8_t> bytes_of(std::string_view text);

} // namespace nimbradock::updater::testing
