#include "imaging/lanczos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nimbradock::imaging {

namespace {

constexpr double kLobes = 3.0;
constexpr std::size_t kChannels = 4;

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    double const px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x)
{
    return std::abs(x) < kLobes ? sinc(x) * sinc(x / kLobes) : 0.0;
}

// The taps of one output position along one axis: the first source index and a weight
// per source index from there, summing to 1.
struct Taps {
    std::size_t first = 0;
    std::vector<float> weights;
};

std::vector<Taps> make_taps(int source_size, int target_size)
{
    double const scale = static_cast<double>(source_size) / target_size;
    double const stretch = std::max(scale, 1.0);
    double const support = kLobes * stretch;
    std::vector<Taps> all(static_cast<std::size_t>(target_size));
    for (int t = 0; t < target_size; ++t) {
        // Pixel centres line up: target centre t + 0.5 maps to source (t + 0.5) * scale.
        double const centre = (t + 0.5) * scale - 0.5;
        int const first = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
        int const last = std::min(source_size - 1, static_cast<int>(std::ceil(centre + support)) - 1);
        auto& taps = all[static_cast<std::size_t>(t)];
        taps.first = static_cast<std::size_t>(first);
        double sum = 0.0;
        std::vector<double> weights;
        for (int s = first; s <= last; ++s) {
            weights.push_back(lanczos3((s - centre) / stretch));
            sum += weights.back();
        }
        // Taps that fall outside the picture are dropped; what remains is renormalised.
        for (double w : weights)
            taps.weights.push_back(static_cast<float>(w / sum));
    }
    return all;
}

std::uint8_t to_byte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

std::expected<RgbaImage, ImagingError> resample_lanczos3(const RgbaImage& image, int width, int height)
{
    auto const source_bytes = pixel_bytes(image.width, image.height, kChannels);
    if (!source_bytes)
        return std::unexpected(source_bytes.error());
    if (image.rgba.size() < *source_bytes)
        return std::unexpected(ImagingError::ShortPixelData);
    auto const target_bytes = pixel_bytes(width, height, kChannels);
    if (!target_bytes)
        return std::unexpected(target_bytes.error());
    auto const intermediate_bytes = pixel_bytes(width, image.height, kChannels);
    if (!intermediate_bytes)
        return std::unexpected(intermediate_bytes.error());

    auto const source_width = static_cast<std::size_t>(image.width);
    auto const target_width = static_cast<std::size_t>(width);

    // Premultiplied source, as floats.
    std::vector<float> source(*source_bytes);
    for (std::size_t i = 0; i < source.size(); i += kChannels) {
        float const alpha = image.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            source[i + c] = image.rgba[i + c] * alpha / 255.0f;
        source[i + 3] = alpha;
    }

    // Horizontal pass: source height x target width.
    auto const columns = make_taps(image.width, width);
    std::vector<float> across(*intermediate_bytes);
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        const float* in = source.data() + y * source_width * kChannels;
        float* out = across.data() + y * target_width * kChannels;
        for (std::size_t x = 0; x < target_width; ++x) {
            auto const& taps = columns[x];
            const float* pixel = in + taps.first * kChannels;
            std::array<float, kChannels> sum {};
            for (float weight : taps.weights) {
                for (std::size_t c = 0; c < kChannels; ++c)
                    sum[c] += weight * pixel[c];
                pixel += kChannels;
            }
            std::copy(sum.begin(), sum.end(), out + x * kChannels);
        }
    }

    // Vertical pass, then back to straight alpha.
    auto const rows = make_taps(image.height, height);
    RgbaImage result { width, height, std::vector<std::uint8_t>(*target_bytes) };
    auto const row_floats = target_width * kChannels;
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        auto const& taps = rows[y];
        for (std::size_t x = 0; x < target_width; ++x) {
            const float* in = across.data() + taps.first * row_floats + x * kChannels;
            std::array<float, kChannels> sum {};
            for (float weight : taps.weights) {
                for (std::size_t c = 0; c < kChannels; ++c)
                    sum[c] += weight * in[c];
                in += row_floats;
            }
            std::uint8_t* out = result.rgba.data() + (y * target_width + x) * kChannels;
            float const alpha = std::clamp(sum[3], 0.0f, 255.0f);
            out[3] = to_byte(alpha);
            for (std::size_t c = 0; c < 3; ++c)
                out[c] = out[3] == 0 ? 0 : to_byte(std::min(sum[c], alpha) * 255.0f / alpha);
        }
    }
    return result;
}

} // namespace nimbradock::imaging
