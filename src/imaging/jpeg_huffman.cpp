#include "imaging/jpeg_huffman.h"

#include <algorithm>
#include <numeric>

namespace nimbradock::imaging::jpeg {

namespace {

struct Leaf {
    std::uint64_t weight;
    int symbol; // -1 for the reserved leaf
};

// Depth of each leaf in a Huffman tree over `leaves`, which are sorted by weight, lightest
// first. Two queues: the leaves, and the inner nodes, which are made in weight order too.
std::vector<int> huffman_depths(const std::vector<Leaf>& leaves)
{
    auto const n = leaves.size();
    std::vector<std::uint64_t> weight(2 * n - 1);
    std::vector<std::size_t> parent(2 * n - 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        weight[i] = leaves[i].weight;

    std::size_t next_leaf = 0;
    std::size_t next_inner = n;
    auto const take_lightest = [&](std::size_t made) {
        bool const use_leaf = next_leaf < n && (next_inner >= made || weight[next_leaf] <= weight[next_inner]);
        return use_leaf ? next_leaf++ : next_inner++;
    };
    for (std::size_t made = n; made < 2 * n - 1; ++made) {
        auto const a = take_lightest(made);
        auto const b = take_lightest(made);
        weight[made] = weight[a] + weight[b];
        parent[a] = made;
        parent[b] = made;
    }

    // Parents always come after their children, so one backward sweep gives all depths.
    std::vector<int> depth(2 * n - 1, 0);
    for (std::size_t i = 2 * n - 1; i-- > 0;)
        depth[i] = i == 2 * n - 2 ? 0 : depth[parent[i]] + 1;
    depth.resize(n);
    return depth;
}

// Moves codes longer than 16 bits up while keeping the code complete: two codes of length
// i are replaced by one of length i - 1, and a code of a shorter length j is split into
// two of length j + 1 to take the other.
void limit_lengths(std::vector<int>& codes_per_length)
{
    for (auto i = codes_per_length.size() - 1; i > kMaxCodeLength; --i) {
        while (codes_per_length[i] > 0) {
            auto j = i - 2;
            while (codes_per_length[j] == 0)
                --j;
            codes_per_length[i] -= 2;
            codes_per_length[i - 1] += 1;
            codes_per_length[j + 1] += 2;
            codes_per_length[j] -= 1;
        }
    }
}

} // namespace

HuffmanTable build_huffman_table(const SymbolCounts& counts)
{
    // A reserved leaf of weight 0 takes the longest code; leaving it out afterwards keeps
    // the all-ones code unused.
    std::vector<Leaf> leaves { { 0, -1 } };
    for (std::size_t s = 0; s < kSymbolCount; ++s)
        if (counts[s] > 0)
            leaves.push_back({ counts[s], static_cast<int>(s) });
    std::stable_sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.weight < b.weight; });
    if (leaves.size() == 1)
        leaves.push_back({ 0, 0 }); // no symbol at all: still emit a valid one-code table

    auto const depths = huffman_depths(leaves);
    std::vector<int> codes_per_length(static_cast<std::size_t>(*std::ranges::max_element(depths)) + 1, 0);
    for (int d : depths)
        ++codes_per_length[static_cast<std::size_t>(d)];
    if (codes_per_length.size() <= kMaxCodeLength)
        codes_per_length.resize(kMaxCodeLength + 1, 0);
    limit_lengths(codes_per_length);

    // Hand out the lengths again, shortest to the heaviest symbol; the reserved leaf, the
    // lightest, ends on the longest and is dropped.
    HuffmanTable table;
    std::size_t length = 1;
    int left_at_length = codes_per_length[1];
    for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf) {
        while (left_at_length == 0)
            left_at_length = codes_per_length[++length];
        --left_at_length;
        if (leaf->symbol < 0)
            break;
        auto const symbol = static_cast<std::size_t>(leaf->symbol);
        table.lengths[symbol] = static_cast<std::uint8_t>(length);
        table.symbols.push_back(static_cast<std::uint8_t>(symbol));
        ++table.counts[length - 1];
    }

    std::uint32_t code = 0;
    std::size_t next = 0;
    for (std::size_t len = 1; len <= kMaxCodeLength; ++len) {
        for (int i = 0; i < table.counts[len - 1]; ++i)
            table.codes[table.symbols[next++]] = static_cast<std::uint16_t>(code++);
        code <<= 1;
    }
    return table;
}

OutputRoom grow_output(std::vector<std::uint8_t>& out, std::uint8_t* next, std::size_t bytes)
{
    auto const used = static_cast<std::size_t>(next - out.data());
    out.resize(std::max({ out.capacity(), out.size() * 2, used + bytes }));
    return { out.data() + used, out.data() + out.size() };
}

} // namespace nimbradock::imaging::jpeg
