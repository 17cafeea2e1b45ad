#pragma once
// Huffman coding of the JPEG encoder.
//
// Tables are built per picture from the symbol counts of that picture (two passes), so no
// fixed tables are needed and files come out smaller than with general-purpose tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbradock::imaging::jpeg {

inline constexpr int kMaxCodeLength = 16;
inline constexpr std::size_t kSymbolCount = 256;

using SymbolCounts = std::array<std::uint32_t, kSymbolCount>;

struct HuffmanTable {
    // counts[i]: number of codes of length i + 1 (the DHT "BITS" list).
    std::array<std::uint8_t, kMaxCodeLength> counts{};
    // Symbols in code order (the DHT "HUFFVAL" list).
    std::vector<std::uint8_t> symbols;
    // Per symbol: its code, right-aligned, and its length (0 for a symbol never used).
    std::array<std::uint16_t, kSymbolCount> codes{};
    std::array<std::uint8_t, kSymbolCount> lengths{};
};

// Lengths are limited to 16 bits and no code consists of ones only, as JPEG requires.
// Symbols with a count of 0 get no code.
HuffmanTable build_huffman_table(const SymbolCounts& counts);

// Entropy-coded data: bits written most significant first, and every 0xFF byte followed by
// a stuffed 0x00 so that it cannot be taken for a marker.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out)
        : m_out(out)
    {
    }

    // Up to 32 bits of `bits`, right-aligned.
    void put(std::uint32_t bits, int count)
    {
        m_buffer = m_buffer << count | (bits & ((std::uint64_t{1} << count) - 1));
        m_count += count;
        if (m_count >= 32)
            flush_words();
    }

    // Pads the last byte with ones.
    void finish();

private:
    void flush_words();
    void emit(std::uint8_t byte)
    {
        m_out.push_back(byte);
        if (byte == 0xFF)
            m_out.push_back(0x00);
    }

    std::vector<std::uint8_t>& m_out;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

} // namespace nimbradock::imaging::jpeg
