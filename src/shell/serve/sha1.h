#pragma once
// SHA-1 (FIPS 180-4). Only for the WebSocket handshake, whose accept value the protocol defines
// with it; nothing here relies on it to keep a secret.

#include <array>
#include <cstdint>
#include <string_view>

namespace nimbradock::shell::serve {

using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest sha1(std::string_view data);

} // namespace nimbradock::shell::serve
