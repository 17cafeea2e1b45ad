#pragma once
// libjpeg-turbo, set up like our thumbnail encoder, as the yardstick of the benchmark.

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace nimbradock::bench {

enum class HuffmanTables { Standard, Optimised };

// Baseline, quality 82, YCbCr with every component sampled 1 x 1, default (accurate integer)
// DCT. Optimised Huffman tables match what our encoder does; standard ones are libjpeg's
// default and its fastest path.
std::vector<std::uint8_t> libjpeg_turbo_encode(const imaging::RgbImage& image, HuffmanTables tables);

} // namespace nimbradock::bench
