#include "imaging/jpeg_encoder.h"

#include <algorithm>

#include "imaging/jpeg_colour.h"
#include "imaging/jpeg_dct.h"
#include "imaging/jpeg_entropy.h"

namespace nimbradock::imaging {

using namespace jpeg;

namespace {

constexpr int kMaxDimension = 65535;

struct Plane {
    const QuantTable* quant;
    std::array<float, kBlockSize> multipliers;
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
            for (auto* row : { luma, blue, red })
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
    const ScanTables& tables)
{
    out.insert(out.end(), { 0xFF, 0xD8 }); // SOI

    // JFIF APP0: version 1.01, no density unit, 1:1 aspect, no embedded thumbnail.
    put_marker(out, 0xE0, 14);
    out.insert(out.end(), { 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 });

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
        out.insert(out.end(), { static_cast<std::uint8_t>(c + 1), 0x11, static_cast<std::uint8_t>(c == 0 ? 0 : 1) });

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
        out.insert(out.end(), { static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(c == 0 ? 0x00 : 0x11) });
    out.insert(out.end(), { 0, 63, 0 });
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

    std::array<Plane, kComponents> const planes {
        Plane { &luminance, quant_multipliers(luminance) },
        Plane { &chrominance, quant_multipliers(chrominance) },
        Plane { &chrominance, quant_multipliers(chrominance) },
    };

    // First pass: transform and quantise every block, keep it, and count its symbols.
    BlockRow row(blocks_across);
    CoefficientStream stream(blocks * kComponents);
    SymbolStatistics statistics;
    Block block {};
    std::array<std::int16_t, kBlockSize> quantised {};
    for (std::size_t by = 0; by < blocks_down; ++by) {
        row.convert(image, by);
        for (std::size_t bx = 0; bx < blocks_across; ++bx) {
            for (std::size_t c = 0; c < kComponents; ++c) {
                forward_dct_scaled(row.block(c, bx), row.stride(), block);
                auto const nonzero = quantise(block, planes[c].multipliers, quantised.data());
                statistics.count(c, stream.append(quantised.data(), nonzero), nonzero);
            }
        }
    }

    // Second pass: the file, with Huffman tables fitted to those counts.
    auto const tables = statistics.fit_tables();
    std::vector<std::uint8_t> out;
    out.reserve(1024 + *bytes / 4);
    write_headers(out, image, planes, tables);
    write_scan(out, stream, tables);
    out.insert(out.end(), { 0xFF, 0xD9 }); // EOI
    return out;
}

} // namespace nimbradock::imaging
