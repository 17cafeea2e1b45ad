// Costs of the pictures the dock sends to the view, and our JPEG encoder against
// libjpeg-turbo on the same picture and settings.

#include <ctime>

#include <benchmark/benchmark.h>

#include "imaging/base64.h"
#include "imaging/icon_pixels.h"
#include "imaging/jpeg_encoder.h"
#include "imaging/thumbnail.h"
#include "libjpeg_turbo_encoder.h"
#include "pictures.h"

namespace nimbradock::imaging {
namespace {

RgbImage thumbnail_picture()
{
    return testing::window_like_picture(280, 158);
}

// A 48 x 48 icon as GetDIBits gives it: BGRA with alpha, a shaded disc on transparency.
std::vector<std::uint8_t> icon_bgra_48()
{
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            bool const inside = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 20 * 20;
            auto const shade = static_cast<std::uint8_t>(inside ? 80 + x * 3 : 0);
            bgra.insert(bgra.end(),
                { shade, static_cast<std::uint8_t>(inside ? 160 : 0),
                    static_cast<std::uint8_t>(inside ? 40 + y * 4 : 0), static_cast<std::uint8_t>(inside ? 255 : 0) });
        }
    return bgra;
}

void BM_ThumbnailDataUrl_280x158(benchmark::State& state)
{
    auto const picture = thumbnail_picture();
    for (auto _ : state) {
        auto url = thumbnail_data_url(picture);
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_ThumbnailDataUrl_280x158);

void BM_IconDataUrl_48x48_to_32x32(benchmark::State& state)
{
    auto const bgra = icon_bgra_48();
    for (auto _ : state) {
        auto const pixels = colour_icon_pixels(BgraView { 48, 48, bgra }, std::nullopt);
        auto url = icon_png_data_url(*pixels);
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_IconDataUrl_48x48_to_32x32);

void BM_Base64_30KB(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(30 * 1024);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (auto _ : state) {
        auto text = base64_encode(bytes);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64_30KB);

RgbImage comparison_picture(const benchmark::State& state)
{
    return testing::window_like_picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_Jpeg_Ours(benchmark::State& state)
{
    auto const picture = comparison_picture(state);
    std::size_t size = 0;
    for (auto _ : state) {
        auto jpeg = encode_jpeg(picture);
        size = jpeg->size();
        benchmark::DoNotOptimize(jpeg);
    }
    state.counters["bytes_out"] = static_cast<double>(size);
}

void BM_Jpeg_LibjpegTurbo(benchmark::State& state, bench::HuffmanTables tables)
{
    auto const picture = comparison_picture(state);
    std::size_t size = 0;
    for (auto _ : state) {
        auto jpeg = bench::libjpeg_turbo_encode(picture, tables);
        size = jpeg.size();
        benchmark::DoNotOptimize(jpeg);
    }
    state.counters["bytes_out"] = static_cast<double>(size);
}

// CPU time of this thread in microseconds: the machine is shared, and wall time would count
// the moments other processes ran.
double thread_cpu_us()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Both encoders in turns within one benchmark, so the ratio is read off one run on one
// machine state: "ratio" is our time over libjpeg-turbo's (below 2 is the goal).
void BM_Jpeg_RatioToLibjpegTurbo(benchmark::State& state, bench::HuffmanTables tables)
{
    auto const picture = comparison_picture(state);
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        auto const t0 = thread_cpu_us();
        auto a = encode_jpeg(picture);
        benchmark::DoNotOptimize(a);
        auto const t1 = thread_cpu_us();
        auto b = bench::libjpeg_turbo_encode(picture, tables);
        benchmark::DoNotOptimize(b);
        auto const t2 = thread_cpu_us();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    auto const iterations = static_cast<double>(state.iterations());
    state.counters["ours_us"] = ours / iterations;
    state.counters["turbo_us"] = theirs / iterations;
    state.counters["ratio"] = ours / theirs;
}

// The default thumbnail of a 1920 x 1080 window, and the largest box (bar width 420).
void picture_sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 280, 158 })->Args({ 588, 378 });
}

BENCHMARK(BM_Jpeg_Ours)->Apply(picture_sizes);
BENCHMARK_CAPTURE(BM_Jpeg_LibjpegTurbo, optimised_tables, bench::HuffmanTables::Optimised)->Apply(picture_sizes);
BENCHMARK_CAPTURE(BM_Jpeg_LibjpegTurbo, standard_tables, bench::HuffmanTables::Standard)->Apply(picture_sizes);
BENCHMARK_CAPTURE(BM_Jpeg_RatioToLibjpegTurbo, optimised_tables, bench::HuffmanTables::Optimised)->Apply(picture_sizes);
BENCHMARK_CAPTURE(BM_Jpeg_RatioToLibjpegTurbo, standard_tables, bench::HuffmanTables::Standard)->Apply(picture_sizes);

} // namespace
} // namespace nimbradock::imaging

BENCHMARK_MAIN();
