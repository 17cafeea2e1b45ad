#include "imaging/jpeg_entropy.h"

#include <bit>

#include "imaging/jpeg_dct.h"

namespace nimbradock::imaging::jpeg {

namespace {

constexpr int kZeroRunLength = 0xF0; // ZRL: sixteen zeros
constexpr int kEndOfBlock = 0x00;

// Number of bits of |value|: the JPEG "size" category.
int magnitude_bits(int value)
{
    return static_cast<int>(std::bit_width(static_cast<unsigned>(value < 0 ? -value : value)));
}

// The extra bits after a size category: the value itself, or for negatives its ones'
// complement in `bits` bits.
std::uint32_t magnitude_code(int value, int bits)
{
    auto const v = value < 0 ? value - 1 : value;
    return static_cast<std::uint32_t>(v) & ((1u << bits) - 1);
}

std::size_t pair_of(std::size_t component)
{
    return component == 0 ? 0 : 1;
}

// Walks the symbols of one compact block: `dc`(size, value) for the DC difference, then
// `ac`(run/size symbol, value, size) for each AC symbol including ZRL and EOB.
template<typename Dc, typename Ac>
void for_each_symbol(const std::int16_t* values, std::uint64_t nonzero, int previous_dc, Dc&& dc, Ac&& ac)
{
    int const diff = values[0] - previous_dc;
    dc(magnitude_bits(diff), diff);
    int last = 0;
    for (auto rest = nonzero & ~std::uint64_t { 1 }; rest != 0; rest &= rest - 1) {
        int const k = std::countr_zero(rest);
        int run = k - last - 1;
        for (; run > 15; run -= 16)
            ac(kZeroRunLength, 0, 0);
        int const value = *++values;
        int const size = magnitude_bits(value);
        ac((run << 4) | size, value, size);
        last = k;
    }
    if (last != kBlockSize - 1)
        ac(kEndOfBlock, 0, 0);
}

std::size_t values_in(std::uint64_t nonzero)
{
    return 1 + static_cast<std::size_t>(std::popcount(nonzero & ~std::uint64_t { 1 }));
}

} // namespace

CoefficientStream::CoefficientStream(std::size_t blocks)
    : m_values(std::make_unique_for_overwrite<std::int16_t[]>(blocks * kBlockSize))
{
    m_masks.reserve(blocks);
}

const std::int16_t* CoefficientStream::append(const std::int16_t* quantised, std::uint64_t nonzero)
{
    m_masks.push_back(nonzero);
    std::int16_t* const start = m_values.get() + m_size;
    std::int16_t* out = start;
    *out++ = quantised[0];
    for (auto rest = nonzero & ~std::uint64_t { 1 }; rest != 0; rest &= rest - 1)
        *out++ = quantised[kOutputZigzag[static_cast<std::size_t>(std::countr_zero(rest))]];
    m_size += static_cast<std::size_t>(out - start);
    return start;
}

void SymbolStatistics::count(std::size_t component, const std::int16_t* values, std::uint64_t nonzero)
{
    auto& dc = m_dc[pair_of(component)];
    auto& ac = m_ac[pair_of(component)];
    for_each_symbol(
        values, nonzero, m_previous_dc[component], [&](int size, int) { ++dc[static_cast<std::size_t>(size)]; },
        [&](int symbol, int, int) { ++ac[static_cast<std::size_t>(symbol)]; });
    m_previous_dc[component] = values[0];
}

ScanTables SymbolStatistics::fit_tables() const
{
    return { TablePair { build_huffman_table(m_dc[0]), build_huffman_table(m_ac[0]) },
        TablePair { build_huffman_table(m_dc[1]), build_huffman_table(m_ac[1]) } };
}

void write_scan(std::vector<std::uint8_t>& out, const CoefficientStream& blocks, const ScanTables& tables)
{
    BitWriter writer(out);
    // One put per symbol: the code followed by its extra bits, at most 16 + 11 bits.
    auto const put_symbol = [&writer](const HuffmanTable& table, int symbol, int value, int size) {
        auto const s = static_cast<std::size_t>(symbol);
        writer.put(std::uint32_t { table.codes[s] } << size | magnitude_code(value, size), table.lengths[s] + size);
    };
    std::array<int, kComponents> previous_dc {};
    const std::int16_t* values = blocks.values();
    std::size_t component = 0;
    for (auto nonzero : blocks.masks()) {
        auto const& pair = tables[pair_of(component)];
        for_each_symbol(
            values, nonzero, previous_dc[component],
            [&](int size, int value) { put_symbol(pair.dc, size, value, size); },
            [&](int symbol, int value, int size) { put_symbol(pair.ac, symbol, value, size); });
        previous_dc[component] = values[0];
        values += values_in(nonzero);
        component = component + 1 == kComponents ? 0 : component + 1;
    }
    writer.finish();
}

} // namespace nimbradock::imaging::jpeg
