#include "imaging/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string_view>

#include <zlib.h>

namespace nimbradock::imaging {

namespace {

constexpr std::size_t kChannels = 4;
constexpr int kMaxDimension = 0x7FFFFFFF;
// IDAT chunks are cut at this size; readers accept any split.
constexpr std::size_t kMaxIdatChunk = std::size_t { 1 } << 20;

enum class Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

std::uint8_t paeth(int left, int up, int up_left)
{
    int const estimate = left + up - up_left;
    int const to_left = std::abs(estimate - left);
    int const to_up = std::abs(estimate - up);
    int const to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left)
        return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

// Filters one row with predictor(left, up, up_left); `previous` is all zeros for the
// first row, and bytes left of the row count as zero.
template<typename Predictor>
void filter_row_with(
    Predictor predictor, const std::uint8_t* row, const std::uint8_t* previous, std::size_t length, std::uint8_t* out)
{
    for (std::size_t i = 0; i < length; ++i) {
        int const left = i >= kChannels ? row[i - kChannels] : 0;
        int const up_left = i >= kChannels ? previous[i - kChannels] : 0;
        out[i] = static_cast<std::uint8_t>(row[i] - predictor(left, int { previous[i] }, up_left));
    }
}

void filter_row(
    Filter filter, const std::uint8_t* row, const std::uint8_t* previous, std::size_t length, std::uint8_t* out)
{
    switch (filter) {
    case Filter::None:
        std::copy_n(row, length, out);
        return;
    case Filter::Sub:
        return filter_row_with([](int left, int, int) { return left; }, row, previous, length, out);
    case Filter::Up:
        return filter_row_with([](int, int up, int) { return up; }, row, previous, length, out);
    case Filter::Average:
        return filter_row_with([](int left, int up, int) { return (left + up) / 2; }, row, previous, length, out);
    case Filter::Paeth:
        return filter_row_with(paeth, row, previous, length, out);
    }
}

// The filtered rows, each led by its filter type byte: the stream that gets deflated.
std::vector<std::uint8_t> filtered_rows(const RgbaImage& image, std::size_t row_bytes)
{
    auto const height = static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> out((row_bytes + 1) * height);
    std::vector<std::uint8_t> const zero_row(row_bytes, 0);
    std::vector<std::uint8_t> trial(row_bytes);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = image.rgba.data() + y * row_bytes;
        const std::uint8_t* previous = y == 0 ? zero_row.data() : row - row_bytes;
        std::uint8_t* line = out.data() + y * (row_bytes + 1);
        auto best_cost = std::numeric_limits<std::uint64_t>::max();
        for (auto filter : { Filter::None, Filter::Sub, Filter::Up, Filter::Average, Filter::Paeth }) {
            filter_row(filter, row, previous, row_bytes, trial.data());
            // Residues read as signed bytes: small magnitudes deflate best.
            std::uint64_t cost = 0;
            for (auto byte : trial)
                cost += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(byte))));
            if (cost < best_cost) {
                best_cost = cost;
                line[0] = static_cast<std::uint8_t>(filter);
                std::copy(trial.begin(), trial.end(), line + 1);
            }
        }
    }
    return out;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t length)
{
    put_u32(out, static_cast<std::uint32_t>(length));
    auto const type_start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    if (length > 0)
        out.insert(out.end(), data, data + length);
    // The CRC covers the type and the data. zlib takes uInt lengths, 32 bits everywhere.
    auto crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + type_start, static_cast<uInt>(out.size() - type_start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// zlib's window need not be larger than the data: a small window also means small tables,
// which matters for 32 x 32 icons (the default window and hash take about 256 KiB).
int window_bits_for(std::size_t length)
{
    int bits = 9;
    while (bits < 15 && (std::size_t { 1 } << bits) < length)
        ++bits;
    return bits;
}

std::expected<std::vector<std::uint8_t>, ImagingError> deflate_all(const std::vector<std::uint8_t>& input)
{
    // zlib counts in uInt and uLong, both 32 bits on Windows.
    if (input.size() > std::numeric_limits<uInt>::max() / 2)
        return std::unexpected(ImagingError::ImageTooLarge);
    z_stream stream {};
    int const window_bits = window_bits_for(input.size());
    int const memory_level = std::clamp(window_bits - 7, 1, 8);
    // Z_FILTERED suits the small residues that PNG row filters leave. Level 9 saves about 1 %
    // on icons at three times the cost of the default level.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, memory_level, Z_FILTERED) != Z_OK)
        return std::unexpected(ImagingError::CompressionFailed);
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(input.size())));
    stream.next_in = const_cast<Bytef*>(input.data()); // zlib's input pointer is not const
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int const result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::unexpected(ImagingError::CompressionFailed);
    return out;
}

} // namespace

std::expected<std::vector<std::uint8_t>, ImagingError> encode_png(const RgbaImage& image)
{
    auto const bytes = pixel_bytes(image.width, image.height, kChannels);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (image.width > kMaxDimension || image.height > kMaxDimension)
        return std::unexpected(ImagingError::ImageTooLarge);
    if (image.rgba.size() < *bytes)
        return std::unexpected(ImagingError::ShortPixelData);

    auto const compressed = deflate_all(filtered_rows(image, static_cast<std::size_t>(image.width) * kChannels));
    if (!compressed)
        return std::unexpected(compressed.error());

    std::vector<std::uint8_t> out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(image.width));
    put_u32(header, static_cast<std::uint32_t>(image.height));
    // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), { 8, 6, 0, 0, 0 });
    put_chunk(out, "IHDR", header.data(), header.size());
    for (std::size_t offset = 0; offset < compressed->size(); offset += kMaxIdatChunk)
        put_chunk(out, "IDAT", compressed->data() + offset, std::min(kMaxIdatChunk, compressed->size() - offset));
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace nimbradock::imaging
