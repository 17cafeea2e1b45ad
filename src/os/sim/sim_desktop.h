#pragma once
// An in-memory desktop that follows the Win32 rules the window model relies on. Used by the unit
// tests and by `nimbradock --desktop sim:FILE`.

#include <atomic>
#include <functional>
#include <mutex>

#include "os/desktop.h"
#include "os/sim/sim_world.h"

namespace nimbradock::os::sim {

// Virtual time: it moves only when someone sleeps or a test advances it.
class SimClock final : public Clock {
public:
    TimePoint now() const override;
    void sleep_for(Duration duration) override;
    void advance(Duration duration);

private:
    std::atomic<Duration::rep> m_now{0};
};

class SimDesktop final : public Desktop {
public:
    explicit SimDesktop(SimWorld world);

    std::string kind() const override { return "sim"; }
    Clock& clock() override { return m_clock; }
    SimClock& sim_clock() { return m_clock; }

    // Runs `change` on the world under the desktop's lock (tests and scripted scenarios).
    void mutate(const std::function<void(SimWorld&)>& change);
    SimWorld snapshot() const;

    std::vector<WindowHandle> enum_windows() override;
    bool is_window(WindowHandle window) override;
    bool is_window_visible(WindowHandle window) override;
    std::uint32_t window_style(WindowHandle window) override;
    std::uint32_t window_ex_style(WindowHandle window) override;
    int window_text_length(WindowHandle window) override;
    std::optional<std::u16string> window_text(WindowHandle window, int buffer_units) override;
    std::optional<std::u16string> class_name(WindowHandle window) override;
    WindowHandle owner(WindowHandle window) override;
    std::optional<std::uint32_t> cloaked(WindowHandle window) override;
    ProcessId window_process_id(WindowHandle window) override;
    bool is_iconic(WindowHandle window) override;
    bool is_zoomed(WindowHandle window) override;
    std::optional<Rect> window_rect(WindowHandle window) override;
    WindowHandle find_child_window(WindowHandle parent, const std::u16string& class_name) override;
    WindowHandle foreground_window() override;

    ProcessId current_process_id() override;
    std::unique_ptr<Process> open_process(ProcessId pid) override;
    std::optional<std::uint32_t> own_token_elevation() override;
    std::optional<std::u16string> own_executable_path() override;

    // --- Window manipulation ---

    // --- Pixels and icons ---

    // --- Monitors, DPI, taskbar and app-bar reservations ---

    // --- Window regions and accessibility notices ---

    // --- Desktop folder view ---

    // --- Files and environment ---

    // How many times a process was opened; lets tests see the identity cache at work.
    int open_process_count() const { return m_open_process_count.load(); }

private:
    template <typename T, typename F>
    T with_window(WindowHandle window, T fallback, F read) const;

    mutable std::mutex m_mutex;
    SimWorld m_world;
    SimClock m_clock;
    std::atomic<int> m_open_process_count{0};
};

}  // namespace nimbradock::os::sim
