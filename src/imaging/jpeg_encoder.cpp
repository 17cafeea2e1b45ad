#include "imaging/jpeg_encoder.h"

#include "imaging/jpeg_colour.h"
#include "imaging/jpeg_dct.h"
#include "imaging/jpeg_huffman.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace nimbradock::imaging {

using namespace jpeg;

namespace {

constexpr int kComponents = 3;
constexpr int kMaxDimension = 65535;

// Quantised coefficients, 64 per block in the transform's output layout, with one bit per
// coefficient in transmission (zigzag) order telling whether it is non-zero, so that runs
// of zeros are skipped, not walked.
// Every value is written before it is read, so the storage is not cleared first.
struct Coefficients {
    std::unique_ptr<std::int16_t[]> values;
    std::vector<std::uint64_t> nonzero;
};

struct Plane {
    const QuantTable* quant;
    std::array<float, kBlockSize> multipliers;
    Coefficients coefficients;
};

// Eight rows of the picture, one row of blocks, as three level-shifted planes (Y, Cb, Cr).
// Pixels past the right and bottom edges repeat the last column and row, which keeps partial
// blocks smooth and their coefficients small.
class BlockRow {
public:
    explicit BlockRow(std::size_t blocks_across)
        : m_stride(blocks_across * 8)
    {
        for (auto& plane : m_planes)
            plane.resize(m_stride * 8);
    }

    void convert(const RgbImage& image, std::size_t block_row)
    {
        auto const width = static_cast<std::size_t>(image.width);
        auto const height = static_cast<std::size_t>(image.height);
        for (std::size_t y = 0; y < 8; ++y) {
            auto const source_row = block_row * 8 + y;
            if (source_row >= height) {
                for (auto& plane : m_planes)
                    std::copy_n(plane.data() + (y - 1) * m_stride, m_stride, plane.data() + y * m_stride);
                continue;
            }
            float* luma = m_planes[0].data() + y * m_stride;
            float* blue = m_planes[1].data() + y * m_stride;
            float* red = m_planes[2].data() + y * m_stride;
            rgb_to_ycbcr_row(image.rgb.data() + source_row * width * 3, width, luma, blue, red);
            for (auto* row : {luma, blue, red})
                std::fill(row + width, row + m_stride, row[width - 1]);
        }
    }

    // The samples of one block of one component, rows `stride()` apart.
    const float* block(std::size_t component, std::size_t block_column) const
    {
        return m_planes[component].data() + block_column * 8;
    }

    std::size_t stride() const { return m_stride; }

private:
    std::size_t m_stride;
    std::array<std::vector<float>, kComponents> m_planes;
};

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

constexpr int kZeroRunLength = 0xF0; // ZRL: sixteen zeros
constexpr int kEndOfBlock = 0x00;

// Walks the symbols of one block: `dc`(size, value) for the DC difference, then
// `ac`(run/size symbol, value, size) for each AC symbol including ZRL and EOB.
template<typename Dc, typename Ac>
void for_each_symbol(const std::int16_t* block, std::uint64_t nonzero, int previous_dc, Dc&& dc, Ac&& ac)
{
    int const diff = block[0] - previous_dc;
    dc(magnitude_bits(diff), diff);
    int last = 0;
    for (auto rest = nonzero & ~std::uint64_t{1}; rest != 0; rest &= rest - 1) {
        int const k = std::countr_zero(rest);
        int run = k - last - 1;
        for (; run > 15; run -= 16)
            ac(kZeroRunLength, 0, 0);
        int const value = block[kOutputZigzag[static_cast<std::size_t>(k)]];
        int const size = magnitude_bits(value);
        ac((run << 4) | size, value, size);
        last = k;
    }
    if (last != kBlockSize - 1)
        ac(kEndOfBlock, 0, 0);
}

struct TablePair {
    HuffmanTable dc;
    HuffmanTable ac;
};

// Symbol counts per table pair (luminance first, both chrominance planes second), gathered
// block by block while the coefficients are still in cache.
class SymbolStatistics {
public:
    void count(std::size_t component, const std::int16_t* block, std::uint64_t nonzero)
    {
        auto const pair = component == 0 ? 0u : 1u;
        auto& dc = m_dc[pair];
        auto& ac = m_ac[pair];
        for_each_symbol(
            block, nonzero, m_previous_dc[component], [&](int size, int) { ++dc[static_cast<std::size_t>(size)]; },
            [&](int symbol, int, int) { ++ac[static_cast<std::size_t>(symbol)]; });
        m_previous_dc[component] = block[0];
    }

    std::array<TablePair, 2> fit_tables() const
    {
        return {TablePair{build_huffman_table(m_dc[0]), build_huffman_table(m_ac[0])},
                TablePair{build_huffman_table(m_dc[1]), build_huffman_table(m_ac[1])}};
    }

private:
    std::array<SymbolCounts, 2> m_dc{};
    std::array<SymbolCounts, 2> m_ac{};
    std::array<int, kComponents> m_previous_dc{};
};

void put_u16(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void put_marker(std::vector<std::uint8_t>& out, std::uint8_t marker, int payload_length)
{
    out.push_back(0xFF);
    out.push_back(marker);
    put_u16(out, payload_length + 2);
}

void write_headers(std::vector<std::uint8_t>& out, const RgbImage& image, const std::array<Plane, kComponents>& planes,
                   const std::array<TablePair, 2>& tables)
{
    out.insert(out.end(), {0xFF, 0xD8}); // SOI

    // JFIF APP0: version 1.01, no density unit, 1:1 aspect, no embedded thumbnail.
    put_marker(out, 0xE0, 14);
    out.insert(out.end(), {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});

    // DQT: table 0 luminance, table 1 chrominance, 8-bit entries in zigzag order.
    put_marker(out, 0xDB, 2 * (1 + kBlockSize));
    for (std::uint8_t id = 0; id < 2; ++id) {
        out.push_back(id);
        auto const& quant = *planes[id].quant;
        for (auto natural : kZigzag)
            out.push_back(quant[natural]);
    }

    // SOF0: 8-bit precision, three components sampled 1 x 1.
    put_marker(out, 0xC0, 6 + 3 * kComponents);
    out.push_back(8);
    put_u16(out, image.height);
    put_u16(out, image.width);
    out.push_back(kComponents);
    for (std::uint8_t c = 0; c < kComponents; ++c)
        out.insert(out.end(), {static_cast<std::uint8_t>(c + 1), 0x11, static_cast<std::uint8_t>(c == 0 ? 0 : 1)});

    // DHT: class 0 (DC) and 1 (AC), ids 0 (luminance) and 1 (chrominance).
    for (std::uint8_t id = 0; id < 2; ++id) {
        for (std::uint8_t table_class = 0; table_class < 2; ++table_class) {
            auto const& table = table_class == 0 ? tables[id].dc : tables[id].ac;
            put_marker(out, 0xC4, 1 + kMaxCodeLength + static_cast<int>(table.symbols.size()));
            out.push_back(static_cast<std::uint8_t>(table_class << 4 | id));
            out.insert(out.end(), table.counts.begin(), table.counts.end());
            out.insert(out.end(), table.symbols.begin(), table.symbols.end());
        }
    }

    // SOS: all components interleaved, full spectrum, no successive approximation.
    put_marker(out, 0xDA, 4 + 2 * kComponents);
    out.push_back(kComponents);
    for (std::uint8_t c = 0; c < kComponents; ++c)
        out.insert(out.end(), {static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(c == 0 ? 0x00 : 0x11)});
    out.insert(out.end(), {0, 63, 0});
}

void write_scan(std::vector<std::uint8_t>& out, const std::array<Plane, kComponents>& planes, std::size_t blocks,
                const std::array<TablePair, 2>& tables)
{
    BitWriter writer(out);
    // One put per symbol: the code followed by its extra bits, at most 16 + 11 bits.
    auto const put_symbol = [&writer](const HuffmanTable& table, int symbol, int value, int size) {
        auto const s = static_cast<std::size_t>(symbol);
        writer.put(std::uint32_t{table.codes[s]} << size | magnitude_code(value, size), table.lengths[s] + size);
    };
    std::array<int, kComponents> previous_dc{};
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t c = 0; c < kComponents; ++c) {
            auto const& pair = tables[c == 0 ? 0 : 1];
            auto const& coefficients = planes[c].coefficients;
            const std::int16_t* block = coefficients.values.get() + b * kBlockSize;
            for_each_symbol(
                block, coefficients.nonzero[b], previous_dc[c],
                [&](int size, int value) { put_symbol(pair.dc, size, value, size); },
                [&](int symbol, int value, int size) { put_symbol(pair.ac, symbol, value, size); });
            previous_dc[c] = block[0];
        }
    }
    writer.finish();
}

} // namespace

std::expected<std::vector<std::uint8_t>, ImagingError> encode_jpeg(const RgbImage& image, int quality)
{
    auto const bytes = pixel_bytes(image.width, image.height, 3);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (image.width > kMaxDimension || image.height > kMaxDimension)
        return std::unexpected(ImagingError::ImageTooLarge);
    if (image.rgb.size() < *bytes)
        return std::unexpected(ImagingError::ShortPixelData);

    auto const luminance = scaled_quant_table(kBaseLuminanceTable, quality);
    auto const chrominance = scaled_quant_table(kBaseChrominanceTable, quality);
    auto const blocks_across = static_cast<std::size_t>((image.width + 7) / 8);
    auto const blocks_down = static_cast<std::size_t>((image.height + 7) / 8);
    auto const blocks = blocks_across * blocks_down;

    std::array<Plane, kComponents> planes{
        Plane{&luminance, quant_multipliers(luminance), {}},
        Plane{&chrominance, quant_multipliers(chrominance), {}},
        Plane{&chrominance, quant_multipliers(chrominance), {}},
    };
    for (auto& plane : planes) {
        plane.coefficients.values = std::make_unique_for_overwrite<std::int16_t[]>(blocks * kBlockSize);
        plane.coefficients.nonzero.resize(blocks);
    }

    BlockRow row(blocks_across);
    SymbolStatistics statistics;
    Block block{};
    std::size_t b = 0;
    for (std::size_t by = 0; by < blocks_down; ++by) {
        row.convert(image, by);
        for (std::size_t bx = 0; bx < blocks_across; ++bx, ++b) {
            for (std::size_t c = 0; c < kComponents; ++c) {
                forward_dct_scaled(row.block(c, bx), row.stride(), block);
                auto& coefficients = planes[c].coefficients;
                auto* values = coefficients.values.get() + b * kBlockSize;
                coefficients.nonzero[b] = quantise(block, planes[c].multipliers, values);
                statistics.count(c, values, coefficients.nonzero[b]);
            }
        }
    }

    auto const tables = statistics.fit_tables();
    std::vector<std::uint8_t> out;
    out.reserve(1024 + *bytes / 4);
    write_headers(out, image, planes, tables);
    write_scan(out, planes, blocks, tables);
    out.insert(out.end(), {0xFF, 0xD9}); // EOI
    return out;
}

} // namespace nimbradock::imaging
