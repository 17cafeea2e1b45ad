#pragma once
// An in-memory desktop that follows the Win32 rules the window model relies on. Used by the unit
// tests and by `nimbradock --desktop sim:FILE`.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "os/desktop.h"
#include "os/sim/sim_programs.h"
#include "os/sim/sim_world.h"

namespace nimbradock::os::sim {

// Virtual time: it moves only when someone sleeps or a test advances it. A simulated desktop
// behind the dock window follows real time instead, so its background work really waits.
class SimClock final : public Clock {
public:
    TimePoint now() const override;
    void sleep_for(Duration duration) override;
    bool sleep_for(Duration duration, const std::stop_token& stop) override;
    void advance(Duration duration);
    // From now on, time passes as on the machine's clock and sleeping really waits.
    void follow_real_time();

private:
    std::atomic<Duration::rep> m_now { 0 };
    std::atomic<bool> m_real_time { false };
    std::atomic<Duration::rep> m_real_start { 0 };
};

class SimDesktop final : public Desktop {
public:
    explicit SimDesktop(SimWorld world);

    std::string kind() const override { return "sim"; }
    Clock& clock() override { return m_clock; }
    SimClock& sim_clock() { return m_clock; }

    // Runs `change` on the world under the desktop's lock (tests and scripted scenarios). When it
    // changes the monitors (or the system DPI), the change listener hears DisplayChanged; when it
    // changes a work area as it stands now, WorkAreaChanged.
    void mutate(const std::function<void(SimWorld&)>& change);
    SimWorld snapshot();

    // How one window is placed: its rectangle and its region (nothing: the whole window).
    struct Placement {
        std::optional<Rect> rect;
        std::optional<SimRegion> region;
    };
    using Follower = std::function<void(const Placement&)>;
    // Calls `follower` whenever `window`'s rectangle or region is set, with what it now is: on
    // the thread that set it, after the desktop's lock is released. A real window that the
    // simulated one stands for (the dock window of the GUI) follows it so. One window at a time;
    // an empty follower stops it.
    void follow_window(WindowHandle window, Follower follower);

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
    std::optional<std::uint32_t> own_token_integrity_level() override;
    std::optional<std::u16string> own_executable_path() override;

    // --- Window manipulation ---
    bool show_window(WindowHandle window, ShowCommand command) override;
    bool show_window_async(WindowHandle window, ShowCommand command) override;
    bool set_window_pos(WindowHandle window, WindowHandle insert_after, const Rect& rect, std::uint32_t flags) override;
    bool bring_window_to_top(WindowHandle window) override;
    // The user drags `window` by its frame: each edge moves by the matching edge of `by` (the
    // title bar moves all four alike, an edge or a corner only its own). The window comes to the
    // front and takes the foreground as a window the user presses on does; a maximised window is
    // restored first (as dragging its title bar does) and dragged from its normal place; it keeps
    // its minimum size. Not one of the program's own calls, so it is not recorded among them.
    // Fails for a window that is not on screen to be dragged, or a drag that leaves it empty.
    std::expected<void, std::string> drag_by_user(WindowHandle window, const Rect& by);
    bool set_foreground_window(WindowHandle window) override;
    bool allow_set_foreground_window(ProcessId pid) override;
    ThreadId current_thread_id() override;
    ThreadId window_thread_id(WindowHandle window) override;
    bool attach_thread_input(ThreadId thread, ThreadId attach_to, InputAttachment how) override;
    bool is_hung_app_window(WindowHandle window) override;
    std::optional<WindowPlacement> window_placement(WindowHandle window) override;
    bool set_window_placement(WindowHandle window, const WindowPlacement& placement) override;
    bool set_window_ex_style(WindowHandle window, std::uint32_t bits) override;
    std::optional<LayeredAttributes> layered_attributes(WindowHandle window) override;
    bool set_layered_attributes(WindowHandle window, const LayeredAttributes& attributes) override;
    std::optional<Rect> extended_frame_bounds(WindowHandle window) override;
    bool set_transitions(WindowHandle window, Transitions transitions) override;
    bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::optional<std::intptr_t> send_message_timeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
        std::intptr_t lparam, std::uint32_t flags, std::chrono::milliseconds timeout) override;

    // --- Pointer and keys ---
    std::uint16_t async_key_state(std::int32_t virtual_key) override;

    // --- Pixels and icons ---
    std::unique_ptr<WindowCapture> begin_window_capture(
        WindowHandle window, PixelSize window_size, PixelSize destination_size) override;
    IconHandle class_icon(WindowHandle window, ClassIcon which) override;
    std::unique_ptr<IconBitmaps> icon_bitmaps(IconHandle icon) override;
    std::optional<DibPixels> draw_icon(IconHandle icon, int size) override;
    std::unique_ptr<ExtractedIcons> extract_icons(const std::u16string& path) override;

    // --- Monitors, DPI, taskbar and app-bar reservations ---
    MonitorHandle monitor_from_window(WindowHandle window) override;
    std::optional<MonitorInfo> monitor_info(MonitorHandle handle) override;
    std::optional<Rect> primary_work_area() override;
    std::uint32_t window_dpi(WindowHandle window) override;
    std::uint32_t system_dpi() override;
    std::uint32_t app_bar_state() override;
    std::optional<TaskbarPosition> taskbar_position() override;
    bool app_bar_new(WindowHandle window) override;
    Rect app_bar_set_pos(WindowHandle window, AppBarEdge edge, const Rect& rect) override;
    void app_bar_remove(WindowHandle window) override;

    // --- Window regions and accessibility notices ---
    std::unique_ptr<Region> create_rect_region(const Rect& rect) override;
    bool set_window_region(WindowHandle window, std::unique_ptr<Region> region, Redraw redraw) override;
    RegionBox window_region_box(WindowHandle window) override;
    void notify_win_event(std::uint32_t event, WindowHandle window) override;
    bool set_window_style(WindowHandle window, std::uint32_t bits) override;

    // --- Desktop folder view ---
    std::unique_ptr<ComApartment> enter_com_apartment() override;
    std::unique_ptr<DesktopFolderView> open_desktop_folder_view() override;
    Point virtual_screen_origin() override;

    // --- Files and environment ---
    std::optional<std::filesystem::path> temp_directory() override;

    // --- Input injection and starting programs ---
    std::uint32_t send_key_inputs(const std::vector<KeyInput>& inputs) override;
    std::expected<void, std::string> start_system_program(
        const std::u16string& name, const std::u16string& argument) override;
    // --- Programs ---
    Programs& programs() override { return m_programs; }

    // --- Desktop changes ---
    void set_change_listener(DesktopChangeListener listener) override;
    // Tells the listener of a change the world does not model by itself (the taskbar's shell
    // starting again, the machine resuming), as the system would tell it.
    void announce(DesktopChange change);

    // A shell that is busy: while a family of calls is held, callers of it wait (so a test can
    // see what happens meanwhile).
    enum class Calls { AppBarMessages, FolderView };
    void hold(Calls calls);
    void release(Calls calls);
    // Waits (in real time) until `count` callers wait on a held family.
    void wait_for_held_callers(Calls calls, int count);

    // How many times a process was opened; lets tests see the identity cache at work.
    int open_process_count() const { return m_open_process_count.load(); }
    // How many times monitor information was read; lets tests see how long a wait went on.
    int monitor_info_reads() const { return m_monitor_info_reads.load(); }
    // How many icons were read (GetIconInfo or DrawIconEx) and files asked for icons; lets
    // tests see the icon caches at work.
    int icon_read_count() const { return m_icon_read_count.load(); }
    int icon_extract_count() const { return m_icon_extract_count.load(); }

private:
    friend class SimWindowCapture;
    friend class SimExtractedIcons;
    friend class SimOwnedIcon;
    friend class SimProgramsLayer;

    // Applies delayed show-state changes that have fallen due. Call with the lock held.
    void settle();

    // The displays and the work areas as they stand now, and which of them a change of the world
    // changed. Call screen_now with the lock held.
    struct SimScreen {
        std::vector<MonitorHandle> handles;
        std::vector<Rect> rects;
        std::vector<Rect> work_areas;
        MonitorHandle primary = kNoMonitor;
        std::uint32_t system_dpi = 0;
    };
    struct ScreenChanges {
        bool display = false;
        bool work_area = false;
    };
    SimScreen screen_now() const;
    static ScreenChanges compare_screens(const SimScreen& before, const SimScreen& after);
    template<typename T, typename F> T with_window(WindowHandle window, T fallback, F read);
    template<typename T, typename F> T change_window(WindowHandle window, T fallback, F change);

    // Blocks while `calls` is held.
    void pass_gate(Calls calls);
    // Releases `lock` and tells the follower of `window`, if it has one, how it is now placed.
    void tell_follower(std::unique_lock<std::mutex>& lock, WindowHandle window);

    // A copy of an icon under a fresh handle, owned by whoever it is handed to (extracted and
    // shell icons); kNoIcon when there is no such icon. Call with the lock held.
    IconHandle copy_icon(IconHandle source);
    // Destroys a copy made by copy_icon.
    void destroy_icon_copy(IconHandle icon);
    // Plays what a started program does, from now on. Call with the lock held.
    void schedule_launch(const SimLaunch& launch);

    mutable std::mutex m_mutex;
    SimWorld m_world;
    std::mutex m_gate_mutex;
    std::condition_variable m_gate_changed;
    bool m_held[2] = { false, false };
    int m_waiting[2] = { 0, 0 };
    SimClock m_clock;
    WindowHandle m_followed = kNoWindow; // guarded by m_mutex
    std::shared_ptr<const Follower> m_follower; // guarded by m_mutex
    SimProgramsLayer m_programs { *this };
    std::atomic<int> m_open_process_count { 0 };
    std::atomic<int> m_monitor_info_reads { 0 };
    std::atomic<int> m_icon_read_count { 0 };
    std::atomic<int> m_icon_extract_count { 0 };
    ChangeListenerSlot m_changes;
};

template<typename T, typename F> T SimDesktop::with_window(WindowHandle window, T fallback, F read)
{
    std::lock_guard lock(m_mutex);
    settle();
    const SimWindow* found = m_world.find(window);
    return found ? read(*found) : fallback;
}

template<typename T, typename F> T SimDesktop::change_window(WindowHandle window, T fallback, F change)
{
    std::lock_guard lock(m_mutex);
    settle();
    SimWindow* found = m_world.find(window);
    return found ? change(*found) : fallback;
}

} // namespace nimbradock::os::sim
