#include "decoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <zlib.h>

namespace nimbradock::imaging::testing {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void on_jpeg_error(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

extern "C" void on_jpeg_message(j_common_ptr)
{
}

// Every libjpeg call happens between the setjmp and the end of this function; the only
// C++ objects alive across a longjmp are trivially destructible.
bool run_decoder(
    jpeg_decompress_struct& info, ErrorManager& errors, std::span<const std::uint8_t> file, DecodedJpeg& out)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);

    out.ycbcr = info.jpeg_color_space == JCS_YCbCr;
    out.progressive = info.progressive_mode != 0;
    for (int c = 0; c < info.num_components; ++c)
        out.sampling.push_back({ info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor });
    for (std::size_t t = 0; t < 2; ++t)
        if (info.quant_tbl_ptrs[t] != nullptr)
            for (std::size_t i = 0; i < 64; ++i)
                out.quant[t][i] = info.quant_tbl_ptrs[t]->quantval[i];

    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    auto const stride = static_cast<std::size_t>(info.output_width) * 3;
    out.rgb.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    out.warnings = errors.base.num_warnings;
    return true;
}

bool run_coefficient_reader(jpeg_decompress_struct& info, ErrorManager& errors, std::span<const std::uint8_t> file,
    int component, std::vector<std::array<int, 64>>& out)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    if (component >= info.num_components)
        return false;
    auto const& comp = info.comp_info[component];
    auto const common = reinterpret_cast<j_common_ptr>(&info);
    for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
        JBLOCKARRAY blocks = info.mem->access_virt_barray(common, arrays[component], row, 1, FALSE);
        for (JDIMENSION column = 0; column < comp.width_in_blocks; ++column) {
            std::array<int, 64> block {};
            for (std::size_t i = 0; i < 64; ++i)
                block[i] = blocks[0][column][i];
            out.push_back(block);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::uint32_t read_u32(const std::uint8_t* p)
{
    return std::uint32_t { p[0] } << 24 | std::uint32_t { p[1] } << 16 | std::uint32_t { p[2] } << 8 | p[3];
}

int paeth(int a, int b, int c)
{
    int const p = a + b - c;
    int const pa = std::abs(p - a);
    int const pb = std::abs(p - b);
    int const pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

} // namespace

std::expected<DecodedJpeg, std::string> decode_jpeg(std::span<const std::uint8_t> file)
{
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_jpeg_error;
    errors.base.output_message = on_jpeg_message;
    DecodedJpeg out;
    bool const ok = run_decoder(info, errors, file, out);
    jpeg_destroy_decompress(&info);
    if (!ok)
        return std::unexpected(std::string(errors.message));
    return out;
}

std::expected<std::vector<std::array<int, 64>>, std::string> read_coefficients(
    std::span<const std::uint8_t> file, int component)
{
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_jpeg_error;
    errors.base.output_message = on_jpeg_message;
    std::vector<std::array<int, 64>> out;
    bool const ok = run_coefficient_reader(info, errors, file, component, out);
    jpeg_destroy_decompress(&info);
    if (!ok)
        return std::unexpected(errors.message[0] != 0 ? std::string(errors.message) : std::string("no such component"));
    return out;
}

std::array<int, 64> libjpeg_quant_table(int which, int quality)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    std::array<int, 64> table {};
    for (std::size_t i = 0; i < 64; ++i)
        table[i] = info.quant_tbl_ptrs[which]->quantval[i];
    jpeg_destroy_compress(&info);
    return table;
}

std::expected<DecodedPng, std::string> decode_png(std::span<const std::uint8_t> file)
{
    static constexpr std::uint8_t kSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0)
        return std::unexpected("bad signature");

    DecodedPng out;
    std::vector<std::uint8_t> compressed;
    bool seen_end = false;
    std::size_t pos = 8;
    while (pos + 12 <= file.size() && !seen_end) {
        auto const length = read_u32(&file[pos]);
        if (pos + 12 + length > file.size())
            return std::unexpected("chunk runs past the end");
        const std::uint8_t* type = &file[pos + 4];
        const std::uint8_t* data = type + 4;
        auto const crc = crc32(crc32(0L, Z_NULL, 0), type, length + 4);
        if (crc != read_u32(data + length))
            return std::unexpected("bad chunk CRC");
        std::string const name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            if (pos != 8 || length != 13)
                return std::unexpected("bad IHDR");
            out.width = static_cast<int>(read_u32(data));
            out.height = static_cast<int>(read_u32(data + 4));
            out.bit_depth = data[8];
            out.colour_type = data[9];
            out.interlace = data[12];
            if (data[10] != 0 || data[11] != 0)
                return std::unexpected("unknown compression or filter method");
        } else if (name == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        } else if (name == "IEND") {
            seen_end = true;
        }
        pos += 12 + length;
    }
    if (!seen_end || pos != file.size())
        return std::unexpected("missing IEND or data after it");
    if (out.bit_depth != 8 || out.colour_type != 6 || out.interlace != 0)
        return std::unexpected("not 8-bit RGBA without interlace");

    auto const row_bytes = static_cast<std::size_t>(out.width) * 4;
    auto const height = static_cast<std::size_t>(out.height);
    std::vector<std::uint8_t> raw((row_bytes + 1) * height);
    uLongf raw_length = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_length, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK
        || raw_length != raw.size())
        return std::unexpected("bad zlib data");

    out.rgba.resize(row_bytes * height);
    for (std::size_t y = 0; y < height; ++y) {
        auto const filter = raw[y * (row_bytes + 1)];
        const std::uint8_t* in = &raw[y * (row_bytes + 1) + 1];
        std::uint8_t* row = &out.rgba[y * row_bytes];
        const std::uint8_t* up = y > 0 ? row - row_bytes : nullptr;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            int const a = i >= 4 ? row[i - 4] : 0;
            int const b = up ? up[i] : 0;
            int const c = up && i >= 4 ? up[i - 4] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = paeth(a, b, c);
                break;
            default:
                return std::unexpected("bad filter type");
            }
            row[i] = static_cast<std::uint8_t>(in[i] + predictor);
        }
    }
    return out;
}

} // namespace nimbradock::imaging::testing
