#include <numeric>

#include <gtest/gtest.h>

#include "imaging/jpeg_huffman.h"

namespace nimbradock::imaging::jpeg {
namespace {

// Kraft sum of the code lengths in units of 2^-16; a full code would reach exactly 65536.
std::uint64_t kraft_units(const HuffmanTable& table)
{
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < table.counts.size(); ++i)
        units += std::uint64_t { table.counts[i] } << (kMaxCodeLength - 1 - i);
    return units;
}

bool is_prefix_free(const HuffmanTable& table)
{
    for (auto a : table.symbols)
        for (auto b : table.symbols) {
            if (a == b || table.lengths[a] > table.lengths[b])
                continue;
            auto const shift = table.lengths[b] - table.lengths[a];
            if ((table.codes[b] >> shift) == table.codes[a])
                return false;
        }
    return true;
}

struct CountsCase {
    const char* name;
    SymbolCounts counts;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CountsCase& test_case, std::ostream* out)
{
    *out << test_case.name;
}

SymbolCounts counts_of(std::initializer_list<std::pair<int, std::uint32_t>> entries)
{
    SymbolCounts counts {};
    for (auto [symbol, count] : entries)
        counts[static_cast<std::size_t>(symbol)] = count;
    return counts;
}

// Fibonacci counts give the deepest possible Huffman tree: far beyond 16 bits untreated.
SymbolCounts fibonacci_counts(int symbols)
{
    SymbolCounts counts {};
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int s = 0; s < symbols; ++s) {
        counts[static_cast<std::size_t>(s)] = a;
        b = std::exchange(a, a + b);
    }
    return counts;
}

SymbolCounts all_symbols_equal()
{
    SymbolCounts counts {};
    counts.fill(5);
    return counts;
}

class HuffmanTables : public ::testing::TestWithParam<CountsCase> { };

TEST_P(HuffmanTables, AreValidJpegCodesForEveryUsedSymbol)
{
    auto const& counts = GetParam().counts;
    auto const table = build_huffman_table(counts);

    std::size_t used = 0;
    for (std::size_t s = 0; s < kSymbolCount; ++s) {
        if (counts[s] == 0)
            continue;
        ++used;
        EXPECT_GE(table.lengths[s], 1) << "symbol " << s;
        EXPECT_LE(table.lengths[s], kMaxCodeLength) << "symbol " << s;
    }
    EXPECT_EQ(table.symbols.size(), used);
    EXPECT_EQ(std::accumulate(table.counts.begin(), table.counts.end(), std::size_t { 0 }), used);
    // Strictly below a full code: the all-ones code stays unused.
    EXPECT_LT(kraft_units(table), std::uint64_t { 1 } << kMaxCodeLength);
    EXPECT_TRUE(is_prefix_free(table));
    // A more frequent symbol never gets a longer code than a rarer one.
    for (auto a : table.symbols) {
        for (auto b : table.symbols)
            if (counts[a] > counts[b]) {
                EXPECT_LE(table.lengths[a], table.lengths[b]) << int { a } << " vs " << int { b };
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, HuffmanTables,
    ::testing::Values(CountsCase { "one_symbol", counts_of({ { 0x00, 9 } }) },
        CountsCase { "two_symbols", counts_of({ { 0x00, 1 }, { 0xF0, 100 } }) },
        CountsCase { "skewed", counts_of({ { 1, 1000 }, { 2, 10 }, { 3, 10 }, { 4, 1 } }) },
        CountsCase { "fibonacci_depth", fibonacci_counts(40) },
        CountsCase { "all_symbols_equal", all_symbols_equal() }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BitWriter, StuffsAZeroAfterEveryFFAndPadsWithOnes)
{
    std::vector<std::uint8_t> out;
    BitWriter writer(out);
    writer.put(0xFF, 8);
    writer.put(0x1, 1);
    writer.put(0x7F, 7); // completes a second 0xFF
    writer.put(0x0, 3);
    writer.finish();
    EXPECT_EQ(out, (std::vector<std::uint8_t> { 0xFF, 0x00, 0xFF, 0x00, 0x1F }));
}

} // namespace
} // namespace nimbradock::imaging::jpeg
