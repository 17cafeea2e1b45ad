#include "imaging/jpeg_encoder.h"

#include "imaging/jpeg_dct.h"
#include "imaging/jpeg_huffman.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace nimbradock::imaging {

using namespace jpeg;

namespace {

constexpr int kComponents = 3;
constexpr int kMaxDimension = 65535;
// With 8-bit samples an AC coefficient needs at most 10 bits; clamping keeps a rounding
// accident from producing a size baseline decoders reject.
constexpr int kMaxAc = 1023;

using Coefficients = std::vector<std::int16_t>; // 64 per block, zigzag order

struct Plane {
    const QuantTable* quant;
    std::array<float, kBlockSize> multipliers;
    Coefficients coefficients;
};

// The input planes of one 8 x 8 block, level-shifted. Pixels past the right and bottom
// edges repeat the last column and row, which keeps partial blocks smooth.
void load_block(const RgbImage& image, int block_x, int block_y, std::array<Block, kComponents>& planes)
{
    auto const width = static_cast<std::size_t>(image.width);
    int const last_x = image.width - 1;
    int const last_y = image.height - 1;
    for (int y = 0; y < 8; ++y) {
        auto const row = static_cast<std::size_t>(std::min(block_y * 8 + y, last_y));
        const std::uint8_t* line = image.rgb.data() + row * width * 3;
        for (int x = 0; x < 8; ++x) {
            auto const column = static_cast<std::size_t>(std::min(block_x * 8 + x, last_x));
            const std::uint8_t* p = line + column * 3;
            float const r = p[0];
            float const g = p[1];
            float const b = p[2];
            auto const i = static_cast<std::size_t>(y * 8 + x);
            planes[0][i] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
            planes[1][i] = -0.168736f * r - 0.331264f * g + 0.5f * b;
            planes[2][i] = 0.5f * r - 0.418688f * g - 0.081312f * b;
        }
    }
}

void quantise(const Block& block, const std::array<float, kBlockSize>& multipliers, std::int16_t* out)
{
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        auto const natural = kZigzag[i];
        float const scaled = block[natural] * multipliers[natural];
        auto const rounded = static_cast<int>(std::lround(scaled));
        out[i] = static_cast<std::int16_t>(std::clamp(rounded, -kMaxAc, kMaxAc));
    }
}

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

// Walks the symbols of one block; `dc` gets (size, value) of the DC difference, `ac` gets
// (run/size symbol, value, size) for each AC symbol including ZRL and EOB.
template<typename Dc, typename Ac>
void for_each_symbol(const std::int16_t* block, int previous_dc, Dc&& dc, Ac&& ac)
{
    int const diff = block[0] - previous_dc;
    dc(magnitude_bits(diff), diff);
    int run = 0;
    for (int k = 1; k < kBlockSize; ++k) {
        int const value = block[k];
        if (value == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16)
            ac(0xF0, 0, 0);
        int const size = magnitude_bits(value);
        ac((run << 4) | size, value, size);
        run = 0;
    }
    if (run > 0)
        ac(0x00, 0, 0);
}

struct TablePair {
    HuffmanTable dc;
    HuffmanTable ac;
};

// Luminance uses the first pair, both chrominance planes the second.
std::array<TablePair, 2> fit_tables(const std::array<Plane, kComponents>& planes, std::size_t blocks)
{
    std::array<SymbolCounts, 2> dc_counts{};
    std::array<SymbolCounts, 2> ac_counts{};
    for (std::size_t c = 0; c < kComponents; ++c) {
        auto const t = c == 0 ? 0u : 1u;
        int previous_dc = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::int16_t* block = planes[c].coefficients.data() + b * kBlockSize;
            for_each_symbol(
                block, previous_dc, [&](int size, int) { ++dc_counts[t][static_cast<std::size_t>(size)]; },
                [&](int symbol, int, int) { ++ac_counts[t][static_cast<std::size_t>(symbol)]; });
            previous_dc = block[0];
        }
    }
    return {TablePair{build_huffman_table(dc_counts[0]), build_huffman_table(ac_counts[0])},
            TablePair{build_huffman_table(dc_counts[1]), build_huffman_table(ac_counts[1])}};
}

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
    std::array<int, kComponents> previous_dc{};
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t c = 0; c < kComponents; ++c) {
            auto const& pair = tables[c == 0 ? 0 : 1];
            const std::int16_t* block = planes[c].coefficients.data() + b * kBlockSize;
            for_each_symbol(
                block, previous_dc[c],
                [&](int size, int value) {
                    auto const s = static_cast<std::size_t>(size);
                    writer.put(pair.dc.codes[s], pair.dc.lengths[s]);
                    writer.put(magnitude_code(value, size), size);
                },
                [&](int symbol, int value, int size) {
                    auto const s = static_cast<std::size_t>(symbol);
                    writer.put(pair.ac.codes[s], pair.ac.lengths[s]);
                    writer.put(magnitude_code(value, size), size);
                });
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
    for (auto& plane : planes)
        plane.coefficients.resize(blocks * kBlockSize);

    std::array<Block, kComponents> samples{};
    std::size_t b = 0;
    for (std::size_t by = 0; by < blocks_down; ++by) {
        for (std::size_t bx = 0; bx < blocks_across; ++bx, ++b) {
            load_block(image, static_cast<int>(bx), static_cast<int>(by), samples);
            for (std::size_t c = 0; c < kComponents; ++c) {
                forward_dct_scaled(samples[c]);
                quantise(samples[c], planes[c].multipliers, planes[c].coefficients.data() + b * kBlockSize);
            }
        }
    }

    auto const tables = fit_tables(planes, blocks);
    std::vector<std::uint8_t> out;
    out.reserve(1024 + *bytes / 4);
    write_headers(out, image, planes, tables);
    write_scan(out, planes, blocks, tables);
    out.insert(out.end(), {0xFF, 0xD9}); // EOI
    return out;
}

} // namespace nimbradock::imaging
