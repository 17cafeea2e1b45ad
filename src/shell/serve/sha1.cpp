#include "shell/serve/sha1.h"

#include <bit>
#include <cstddef>

namespace nimbradock::shell::serve {
namespace {

constexpr std::size_t kBlockBytes = 64;

class Sha1 {
public:
    void update(std::string_view data)
    {
        m_length_bytes += data.size();
        for (const char c : data) {
            m_block[m_filled++] = static_cast<std::uint8_t>(c);
            if (m_filled == kBlockBytes)
                compress();
        }
    }

    Sha1Digest finish()
    {
        const std::uint64_t length_bits = m_length_bytes * 8;
        // The message is padded with one 1 bit, zeros up to 56 bytes into a block, then its
        // length in bits as a big-endian 64-bit number.
        m_block[m_filled++] = 0x80;
        if (m_filled > kBlockBytes - 8) {
            while (m_filled < kBlockBytes)
                m_block[m_filled++] = 0;
            compress();
        }
        while (m_filled < kBlockBytes - 8)
            m_block[m_filled++] = 0;
        for (int shift = 56; shift >= 0; shift -= 8)
            m_block[m_filled++] = static_cast<std::uint8_t>(length_bits >> shift);
        compress();

        Sha1Digest digest {};
        for (std::size_t i = 0; i < m_state.size(); ++i) {
            for (std::size_t b = 0; b < 4; ++b)
                digest[i * 4 + b] = static_cast<std::uint8_t>(m_state[i] >> (24 - 8 * b));
        }
        return digest;
    }

private:
    void compress()
    {
        std::array<std::uint32_t, 80> w {};
        for (std::size_t i = 0; i < 16; ++i) {
            w[i] = static_cast<std::uint32_t>(m_block[i * 4]) << 24
                | static_cast<std::uint32_t>(m_block[i * 4 + 1]) << 16
                | static_cast<std::uint32_t>(m_block[i * 4 + 2]) << 8 | static_cast<std::uint32_t>(m_block[i * 4 + 3]);
        }
        for (std::size_t i = 16; i < w.size(); ++i)
            w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

        auto [a, b, c, d, e] = m_state;
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = next;
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_filled = 0;
    }

    std::array<std::uint32_t, 5> m_state { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };
    std::array<std::uint8_t, kBlockBytes> m_block {};
    std::size_t m_filled = 0;
    std::uint64_t m_length_bytes = 0;
};

} // namespace

Sha1Digest sha1(std::string_view data)
{
    Sha1 hash;
    hash.update(data);
    return hash.finish();
}

} // namespace nimbradock::shell::serve
