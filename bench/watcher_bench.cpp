// One watcher poll over a simulated desktop of 100 application windows, with the process
// identity cache warm: the cost the watcher thread pays twice a second when nothing changes.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "os/sim/sim_desktop.h"
#include "window_model/watcher.h"

namespace {

using nimbradock::os::sim::SimDesktop;
using nimbradock::os::sim::SimWorld;
using nlohmann::json;

constexpr int kWindows = 100;
constexpr int kProcesses = 25;

SimWorld desktop_of_100_windows()
{
    json processes = json::array();
    for (int pid = 10; pid < 10 + kProcesses; ++pid)
        processes.push_back({ { "pid", pid },
            { "path", "C:\\Program Files\\App " + std::to_string(pid) + "\\app" + std::to_string(pid) + ".exe" } });
    json windows = json::array();
    for (int i = 0; i < kWindows; ++i) {
        windows.push_back({ { "hwnd", 1000 + i }, { "title", "  Document " + std::to_string(i) + " - Editor  " },
            { "class", "EditorWindow" }, { "pid", 10 + i % kProcesses }, { "minimized", i % 7 == 0 },
            { "rect", { i, i, 900 + i, 700 + i } } });
    }
    return nimbradock::os::sim::parse_scenario({ { "processes", processes }, { "windows", windows } }).value();
}

void watcher_poll_100_windows(benchmark::State& state)
{
    SimDesktop desktop(desktop_of_100_windows());
    nimbradock::wm::Discovery discovery(desktop, desktop);
    nimbradock::wm::NoWindowPictures pictures;
    std::size_t events = 0;
    nimbradock::wm::WindowWatcher watcher(
        discovery, pictures, desktop.clock(), [&](std::string_view, const auto&) { ++events; });
    watcher.start(); // lists every window once: the identity cache is warm from here
    for (auto _ : state) {
        desktop.sim_clock().advance(nimbradock::wm::WindowWatcher::kPollInterval);
        watcher.poll_once();
    }
    if (events != 0 || watcher.known().size() != kWindows)
        state.SkipWithError("the quiet desktop was not quiet");
    state.counters["windows"] = kWindows;
}

BENCHMARK(watcher_poll_100_windows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
