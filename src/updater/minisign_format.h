#pragma once
// The text forms of release keys and signatures (the minisign formats): Ed25519 keys and
// signatures with an eight-byte key id, and a trusted comment signed together with the signature.
//
//   public key file   "untrusted comment: <text>\n" + base64("Ed" key_id[8] public_key[32]) + "\n"
//   signature file    "untrusted comment: <text>\n" + base64(algorithm[2] key_id[8] signature[64]) + "\n"
//                     "trusted comment: <text>\n" + base64(comment_signature[64]) + "\n"
// The algorithm "ED" signs the BLAKE2b-512 hash of the file; the comment signature signs
// signature[64] followed by the trusted comment's text. The older algorithm "Ed", a signature of the
// whole file, is refused: its message would be the whole release, which the Ed25519 verification
// cannot take whole, and no release is signed that way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace nimbradock::updater {

using KeyId = std::array<std::uint8_t, 8>;
using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

struct PublicKey {
    KeyId key_id {};
    Ed25519PublicKey key {};
};

// The longest trusted comment a signature file may carry (real ones hold a few fields).
inline constexpr std::size_t kMaxTrustedCommentBytes = 1024;

// A prehashed ("ED") signature: the signature covers the BLAKE2b-512 hash of the file.
struct FileSignature {
    KeyId key_id {};
    Ed25519Signature signature {};
    std::string trusted_comment;
    Ed25519Signature comment_signature {};
};

// The text of a public key file (comment line and key line).
std::expected<PublicKey, std::string> parse_public_key_file(std::string_view text);

// The key as the build configures it: the base64 of a public key file's text (152 characters for
// a key file with the usual comment).
std::expected<PublicKey, std::string> parse_configured_public_key(std::string_view text);

// The text of a signature file (four lines; a final line end and "\r\n" line ends are accepted).
// A legacy ("Ed") signature and a trusted comment over kMaxTrustedCommentBytes are refused.
std::expected<FileSignature, std::string> parse_signature_file(std::string_view text);

// The key id as key files and messages show it: the eight bytes read as a little-endian number,
// in 16 upper-case hexadecimal digits.
std::string key_id_text(const KeyId& key_id);

} // namespace nimbradock::updater
