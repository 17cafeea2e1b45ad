// One tiling of four windows into quarters on a simulated desktop, against one window listing
// (get_windows without thumbnails) of the same desktop. The simulated clock is virtual, so the
// tiling's waits (28 ms, then a pause of 65 ms) cost no time here: the figure is the tiling's
// own work, which should stay a small part of those waits.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <time.h>

#include "app/app_context.h"
#include "os/sim/sim_desktop.h"
#include "tiling/tile_windows.h"

namespace {

using namespace nimbradock;
using nlohmann::json;

constexpr int kTiledWindows = 4;
constexpr int kOtherWindows = 16;
constexpr int kListingsForTheYardstick = 200;

os::sim::SimWorld desktop_with_dock_and_windows()
{
    json windows = json::array();
    windows.push_back({ { "hwnd", 100 }, { "title", "NimbraDock" }, { "pid", 1 }, { "style", { "WS_POPUP" } },
        { "rect", { 0, 0, 1920, 165 } } });
    for (int i = 0; i < kTiledWindows + kOtherWindows; ++i) {
        windows.push_back({ { "hwnd", 1 + i }, { "title", "Document " + std::to_string(i) }, { "pid", 10 + i % 4 },
            { "style", { "WS_OVERLAPPEDWINDOW" } }, { "frame_inset", { 7, 0, 7, 7 } },
            { "rect", { 100 + i, 100 + i, 900 + i, 700 + i } } });
    }
    json processes = json::array();
    for (int pid = 10; pid < 14; ++pid)
        processes.push_back({ { "pid", pid }, { "path", "C:\\Apps\\app" + std::to_string(pid) + ".exe" } });
    return os::sim::parse_scenario({ { "processes", processes }, { "windows", windows } }).value();
}

double thread_cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<TileSlot> quarters(int first)
{
    std::vector<TileSlot> slots;
    for (int i = 0; i < kTiledWindows; ++i) {
        const int corner = (first + i) % kTiledWindows;
        slots.push_back(
            { 1 + i, 0.5F * static_cast<float>(corner % 2), 0.5F * static_cast<float>(corner / 2), 0.5F, 0.5F });
    }
    return slots;
}

void tile_four_windows(benchmark::State& state)
{
    os::sim::SimDesktop desktop(desktop_with_dock_and_windows());
    CallbackEmitter events { [](std::string_view, const Json&) {} };
    Executor executor;
    AppContext app(desktop, events, executor);
    app.dock.state.update([](DockPlacement& p) { p.window = 100; });

    const double listing_start = thread_cpu_seconds();
    std::size_t listed = 0;
    for (int i = 0; i < kListingsForTheYardstick; ++i)
        listed += app.windows.discovery.get_windows(wm::WithThumbnail::No, app.windows.capture).size();
    const double listing = (thread_cpu_seconds() - listing_start) / kListingsForTheYardstick;

    tiling::TileRequest request;
    request.dock_window = 100;
    int layout = 0;
    bool all_tiled = true;
    const double tiling_start = thread_cpu_seconds();
    for (auto _ : state) {
        // Every round the windows change corners, so each is really moved.
        request.slots = quarters(layout++);
        all_tiled = tiling::tile_windows(app.tiling, request).ok && all_tiled;
    }
    const double tiling = (thread_cpu_seconds() - tiling_start) / static_cast<double>(state.iterations());
    app.background.wait_all();
    if (!all_tiled || listed != static_cast<std::size_t>(kListingsForTheYardstick * (kTiledWindows + kOtherWindows)))
        state.SkipWithError("the tiling or the listing did not do its work");
    state.counters["tile_cpu_ms"] = tiling * 1e3;
    state.counters["get_windows_cpu_ms"] = listing * 1e3;
    state.counters["tile_per_get_windows"] = tiling / listing;
}

BENCHMARK(tile_four_windows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
