#pragma once
// The two primitives the release signatures need, from libgcrypt: BLAKE2b-512 and Ed25519
// verification.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "updater/minisign_format.h"

namespace nimbradock::updater {

using Blake2b512Digest = std::array<std::uint8_t, 64>;

// Hashes what it is fed, in pieces.
class Blake2b512 {
public:
    Blake2b512();
    ~Blake2b512();
    Blake2b512(const Blake2b512&) = delete;
    Blake2b512& operator=(const Blake2b512&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    Blake2b512Digest digest();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// libgcrypt takes the message inside one of its expressions, which end the process ("this is a bug")
// when a value nears 64 KiB; a longer message is never passed to it.
inline constexpr std::size_t kMaxEd25519MessageBytes = 32 * 1024;

// Whether `signature` is the Ed25519 signature of `message` by `key` (RFC 8032, pure Ed25519).
// A message over kMaxEd25519MessageBytes does not verify.
bool ed25519_verify(
    const Ed25519PublicKey& key, std::span<const std::uint8_t> message, const Ed25519Signature& signature);

} // namespace nimbradock::updater
