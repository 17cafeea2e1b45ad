#pragma once
// Pictures made for the tests: each kind stresses a different part of the encoders.

#include <algorithm>
#include <cstdint>
#include <random>

#include "imaging/image.h"

namespace nimbradock::imaging::testing {

// Smooth in every channel and different in each, so a swapped or shifted channel shows.
inline RgbImage gradient_picture(int width, int height)
{
    RgbImage image { width, height, {} };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgb.push_back(static_cast<std::uint8_t>(255 * x / std::max(1, width - 1)));
            image.rgb.push_back(static_cast<std::uint8_t>(255 * y / std::max(1, height - 1)));
            image.rgb.push_back(static_cast<std::uint8_t>(255 - 127 * (x + y) / std::max(1, width + height - 2)));
        }
    }
    return image;
}

// Full-range noise: the largest coefficients and the most Huffman symbols.
inline RgbImage noise_picture(int width, int height, unsigned seed = 7)
{
    std::mt19937 random(seed);
    RgbImage image { width, height, {} };
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (auto& byte : image.rgb)
        byte = static_cast<std::uint8_t>(random() & 0xFF);
    return image;
}

inline RgbImage solid_picture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    RgbImage image { width, height, {} };
    for (int i = 0; i < width * height; ++i)
        image.rgb.insert(image.rgb.end(), { r, g, b });
    return image;
}

// Something like a window: a light background, a title bar and rows of dark "text" marks.
inline RgbImage window_like_picture(int width, int height)
{
    std::mt19937 random(11);
    RgbImage image { width, height, {} };
    image.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool const title = y < height / 10;
            bool const text = !title && (y / 4) % 3 == 0 && (x / 3) % 7 != 0 && random() % 3 != 0;
            auto const shade = static_cast<std::uint8_t>(230 + (x * 20) / std::max(1, width));
            if (title)
                image.rgb.insert(image.rgb.end(), { 40, 90, static_cast<std::uint8_t>(160 + y % 40) });
            else if (text)
                image.rgb.insert(image.rgb.end(), { 30, 30, 30 });
            else
                image.rgb.insert(image.rgb.end(), { shade, shade, shade });
        }
    }
    return image;
}

} // namespace nimbradock::imaging::testing
