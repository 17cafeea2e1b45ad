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
    std::array<std::uint8_t, kMaxCodeLength> counts {};
    // Symbols in code order (the DHT "HUFFVAL" list).
    std::vector<std::uint8_t> symbols;
    // Per symbol: its code, right-aligned, and its length (0 for a symbol never used).
    std::array<std::uint16_t, kSymbolCount> codes {};
    std::array<std::uint8_t, kSymbolCount> lengths {};
};

// Lengths are limited to 16 bits and no code consists of ones only, as JPEG requires.
// Symbols with a count of 0 get no code.
HuffmanTable build_huffman_table(const SymbolCounts& counts);

// Makes room after `next` in `out` for at least `bytes` more bytes; returns the new `next`
// and the end of the room.
struct OutputRoom {
    std::uint8_t* next;
    std::uint8_t* end;
};
OutputRoom grow_output(std::vector<std::uint8_t>& out, std::uint8_t* next, std::size_t bytes);

// Entropy-coded data: bits written most significant first, and every 0xFF byte followed by
// a stuffed 0x00 so that it cannot be taken for a marker. Appends to `out`, writing through
// a pointer into room made ahead; finish() trims `out` to what was written. All inline and
// never passing `this` on, so that the compiler keeps the state in registers: this is the
// encoder's innermost loop.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out)
        : m_out(out)
    {
        auto const room = grow_output(m_out, m_out.data() + m_out.size(), 4096);
        m_next = room.next;
        m_end = room.end;
    }

    // Up to 32 bits, right-aligned in `bits`; the bits above `count` must be zero.
    void put(std::uint32_t bits, int count)
    {
        m_buffer = m_buffer << count | bits;
        m_count += count;
        if (m_count >= 32) {
            m_count -= 32;
            write_word(static_cast<std::uint32_t>(m_buffer >> m_count));
        }
    }

    // Pads the last byte with ones and trims `out`.
    void finish()
    {
        int const pad = (8 - m_count % 8) % 8;
        m_buffer = m_buffer << pad | ((1u << pad) - 1);
        m_count += pad;
        make_room();
        while (m_count >= 8) {
            m_count -= 8;
            emit(static_cast<std::uint8_t>(m_buffer >> m_count));
        }
        m_out.resize(static_cast<std::size_t>(m_next - m_out.data()));
    }

private:
    // One word with every byte stuffed.
    static constexpr std::size_t kWorstWordBytes = 8;

    void make_room()
    {
        if (static_cast<std::size_t>(m_end - m_next) >= kWorstWordBytes)
            return;
        auto const room = grow_output(m_out, m_next, kWorstWordBytes);
        m_next = room.next;
        m_end = room.end;
    }

    void write_word(std::uint32_t word)
    {
        make_room();
        // A byte of 0xFF is a zero byte of ~word; without one, no stuffing is needed.
        auto const inverted = ~word;
        if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) != 0) {
            for (int shift = 24; shift >= 0; shift -= 8)
                emit(static_cast<std::uint8_t>(word >> shift));
            return;
        }
        m_next[0] = static_cast<std::uint8_t>(word >> 24);
        m_next[1] = static_cast<std::uint8_t>(word >> 16);
        m_next[2] = static_cast<std::uint8_t>(word >> 8);
        m_next[3] = static_cast<std::uint8_t>(word);
        m_next += 4;
    }

    void emit(std::uint8_t byte)
    {
        *m_next++ = byte;
        if (byte == 0xFF)
            *m_next++ = 0x00;
    }

    std::vector<std::uint8_t>& m_out;
    std::uint8_t* m_next = nullptr;
    std::uint8_t* m_end = nullptr;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

} // namespace nimbradock::imaging::jpeg
