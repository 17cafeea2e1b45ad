#pragma once
// Independent readers for what the imaging module writes: JPEG through libjpeg, PNG through
// a small reader of our own on top of zlib's inflate. They check, they do not trust.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace nimbradock::imaging::testing {

struct ComponentSampling {
    int horizontal = 0;
    int vertical = 0;
};

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    bool ycbcr = false;
    bool progressive = false;
    long warnings = 0;
    std::vector<ComponentSampling> sampling;
    // Quantisation tables 0 and 1 as the file carries them, row-major.
    std::array<std::array<int, 64>, 2> quant {};
    std::vector<std::uint8_t> rgb;
};

std::expected<DecodedJpeg, std::string> decode_jpeg(std::span<const std::uint8_t> file);

// The quantised DCT coefficients of one component as the file carries them: one array per
// block, blocks row by row, coefficients row-major (vertical frequency * 8 + horizontal).
std::expected<std::vector<std::array<int, 64>>, std::string> read_coefficients(
    std::span<const std::uint8_t> file, int component);

// The table libjpeg itself makes for a quality (0: luminance, 1: chrominance), row-major.
std::array<int, 64> libjpeg_quant_table(int which, int quality);

struct DecodedPng {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    int interlace = 0;
    std::vector<std::uint8_t> rgba;
};

// Checks the signature, every chunk CRC and the IHDR, inflates the IDAT data and undoes the
// row filters. Only 8-bit RGBA, which is all the encoder writes.
std::expected<DecodedPng, std::string> decode_png(std::span<const std::uint8_t> file);

} // namespace nimbradock::imaging::testing
