#pragma once
// The entropy-coding half of the JPEG encoder: quantised blocks are kept compactly between
// the two passes, their symbols counted to fit Huffman tables, then written as the scan.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/jpeg_huffman.h"

namespace nimbradock::imaging::jpeg {

inline constexpr std::size_t kComponents = 3; // Y, Cb, Cr, interleaved block by block

// Quantised blocks in scan order (for each block position: Y, Cb, Cr). Per block: a mask
// with bit i set when the i-th coefficient in transmission order is non-zero, and the DC
// followed by only the non-zero AC values in that order. Thumbnails have few non-zero
// coefficients per block, so this is a fraction of 64 values a block and stays in cache.
class CoefficientStream {
public:
    explicit CoefficientStream(std::size_t blocks);

    // Appends a block given in the DCT output layout; returns where its values start.
    const std::int16_t* append(const std::int16_t* quantised, std::uint64_t nonzero);

    const std::vector<std::uint64_t>& masks() const { return m_masks; }
    const std::int16_t* values() const { return m_values.get(); }

private:
    std::vector<std::uint64_t> m_masks;
    // Room for the worst case, 64 values a block; memory never written is never touched.
    std::unique_ptr<std::int16_t[]> m_values;
    std::size_t m_size = 0;
};

struct TablePair {
    HuffmanTable dc;
    HuffmanTable ac;
};

// Luminance uses the first pair, both chrominance components the second.
using ScanTables = std::array<TablePair, 2>;

// Symbol counts per table pair, gathered block by block while the block is in cache.
class SymbolStatistics {
public:
    void count(std::size_t component, const std::int16_t* values, std::uint64_t nonzero);
    ScanTables fit_tables() const;

private:
    std::array<SymbolCounts, 2> m_dc {};
    std::array<SymbolCounts, 2> m_ac {};
    std::array<int, kComponents> m_previous_dc {};
};

// Appends the entropy-coded data of all blocks to `out`.
void write_scan(std::vector<std::uint8_t>& out, const CoefficientStream& blocks, const ScanTables& tables);

} // namespace nimbradock::imaging::jpeg
