#include "os/sim/sim_desktop.h"

#include <algorithm>
#include <thread>

namespace nimbradock::os::sim {

namespace {

Duration::rep real_ticks()
{
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

TimePoint SimClock::now() const
{
    Duration::rep ticks = m_now.load();
    if (m_real_time.load())
        ticks += real_ticks() - m_real_start.load();
    return TimePoint(Duration(ticks));
}

void SimClock::sleep_for(Duration duration)
{
    if (m_real_time.load()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    advance(duration);
    std::this_thread::yield();
}

bool SimClock::sleep_for(Duration duration, const std::stop_token& stop)
{
    if (m_real_time.load())
        return wait_unless_stopped(duration, stop);
    if (stop.stop_requested())
        return false;
    advance(duration);
    std::this_thread::yield();
    return !stop.stop_requested();
}

void SimClock::follow_real_time()
{
    m_real_start.store(real_ticks());
    m_real_time.store(true);
}

void SimClock::advance(Duration duration)
{
    m_now.fetch_add(duration.count());
}

namespace {

class SimProcessHandle final : public Process {
public:
    explicit SimProcessHandle(SimProcess process)
        : m_process(std::move(process))
    {
    }
    std::optional<std::u16string> full_image_name() override
    {
        if (!m_process.image_path || m_process.image_path->empty())
            return std::nullopt;
        return m_process.image_path->substr(0, 1023);
    }
    std::optional<std::u16string> module_base_name() override
    {
        if (!m_process.module_name || m_process.module_name->empty())
            return std::nullopt;
        return m_process.module_name->substr(0, 259);
    }
    std::optional<std::uint32_t> token_elevation() override { return m_process.token_elevation; }
    std::optional<std::uint32_t> token_integrity_level() override { return m_process.token_integrity; }

private:
    SimProcess m_process;
};

} // namespace

SimDesktop::SimDesktop(SimWorld world)
    : m_world(std::move(world))
{
}

void SimDesktop::mutate(const std::function<void(SimWorld&)>& change)
{
    ScreenChanges changes;
    {
        std::lock_guard lock(m_mutex);
        settle();
        const SimScreen before = screen_now();
        change(m_world);
        changes = compare_screens(before, screen_now());
    }
    if (changes.display)
        m_changes.tell(DesktopChange::DisplayChanged);
    if (changes.work_area)
        m_changes.tell(DesktopChange::WorkAreaChanged);
}

void SimDesktop::set_change_listener(DesktopChangeListener listener)
{
    m_changes.set(std::move(listener));
}

void SimDesktop::announce(DesktopChange change)
{
    m_changes.tell(change);
}

void SimDesktop::follow_window(WindowHandle window, Follower follower)
{
    std::lock_guard lock(m_mutex);
    m_followed = follower ? window : kNoWindow;
    m_follower = follower ? std::make_shared<const Follower>(std::move(follower)) : nullptr;
}

void SimDesktop::tell_follower(std::unique_lock<std::mutex>& lock, WindowHandle window)
{
    const SimWindow* found = m_world.find(window);
    if (window != m_followed || !m_follower || !found) {
        lock.unlock();
        return;
    }
    const std::shared_ptr<const Follower> follower = m_follower;
    const Placement placement { found->rect, found->region };
    lock.unlock();
    (*follower)(placement);
}

SimWorld SimDesktop::snapshot()
{
    std::lock_guard lock(m_mutex);
    settle();
    return m_world;
}

std::vector<WindowHandle> SimDesktop::enum_windows()
{
    std::lock_guard lock(m_mutex);
    settle();
    std::vector<WindowHandle> handles;
    for (const SimWindow& window : m_world.windows) {
        if (window.parent != kNoWindow)
            continue;
        handles.push_back(window.handle);
        if (std::ranges::find(m_world.enum_duplicates, window.handle) != m_world.enum_duplicates.end())
            handles.push_back(window.handle);
    }
    return handles;
}

bool SimDesktop::is_window(WindowHandle window)
{
    return with_window(window, false, [](const SimWindow&) { return true; });
}

bool SimDesktop::is_window_visible(WindowHandle window)
{
    return with_window(window, false, [](const SimWindow& w) { return w.visible; });
}

std::uint32_t SimDesktop::window_style(WindowHandle window)
{
    return with_window(window, std::uint32_t { 0 }, [](const SimWindow& w) {
        std::uint32_t bits = w.style;
        bits = w.visible ? bits | style::kVisible : bits & ~style::kVisible;
        bits = w.iconic ? bits | style::kMinimize : bits & ~style::kMinimize;
        bits = w.zoomed ? bits | style::kMaximize : bits & ~style::kMaximize;
        if (w.parent != kNoWindow)
            bits |= style::kChild;
        return bits;
    });
}

std::uint32_t SimDesktop::window_ex_style(WindowHandle window)
{
    return with_window(window, std::uint32_t { 0 }, [](const SimWindow& w) { return w.ex_style; });
}

int SimDesktop::window_text_length(WindowHandle window)
{
    return with_window(window, 0, [](const SimWindow& w) { return static_cast<int>(w.title.size()); });
}

std::optional<std::u16string> SimDesktop::window_text(WindowHandle window, int buffer_units)
{
    if (buffer_units <= 1)
        return std::nullopt;
    return with_window(
        window, std::optional<std::u16string> {}, [buffer_units](const SimWindow& w) -> std::optional<std::u16string> {
            if (w.title.empty())
                return std::nullopt;
            return w.title.substr(0, static_cast<std::size_t>(buffer_units - 1));
        });
}

std::optional<std::u16string> SimDesktop::class_name(WindowHandle window)
{
    return with_window(
        window, std::optional<std::u16string> {}, [](const SimWindow& w) -> std::optional<std::u16string> {
            if (!w.class_name)
                return std::nullopt;
            return w.class_name->substr(0, 255);
        });
}

WindowHandle SimDesktop::owner(WindowHandle window)
{
    return with_window(window, kNoWindow, [](const SimWindow& w) { return w.owner; });
}

std::optional<std::uint32_t> SimDesktop::cloaked(WindowHandle window)
{
    return with_window(window, std::optional<std::uint32_t> {}, [](const SimWindow& w) { return w.cloaked; });
}

ProcessId SimDesktop::window_process_id(WindowHandle window)
{
    return with_window(window, ProcessId { 0 }, [](const SimWindow& w) { return w.process_id; });
}

bool SimDesktop::is_iconic(WindowHandle window)
{
    return with_window(window, false, [](const SimWindow& w) { return w.iconic; });
}

bool SimDesktop::is_zoomed(WindowHandle window)
{
    return with_window(window, false, [](const SimWindow& w) { return w.zoomed; });
}

std::optional<Rect> SimDesktop::window_rect(WindowHandle window)
{
    return with_window(window, std::optional<Rect> {}, [](const SimWindow& w) { return w.rect; });
}

WindowHandle SimDesktop::find_child_window(WindowHandle parent, const std::u16string& class_name)
{
    std::lock_guard lock(m_mutex);
    for (const SimWindow& window : m_world.windows) {
        if (window.parent == parent && window.class_name == class_name)
            return window.handle;
    }
    return kNoWindow;
}

WindowHandle SimDesktop::foreground_window()
{
    std::lock_guard lock(m_mutex);
    settle();
    return m_world.foreground;
}

ProcessId SimDesktop::current_process_id()
{
    std::lock_guard lock(m_mutex);
    return m_world.own_process_id;
}

std::unique_ptr<Process> SimDesktop::open_process(ProcessId pid)
{
    ++m_open_process_count;
    std::lock_guard lock(m_mutex);
    auto found = m_world.processes.find(pid);
    if (found == m_world.processes.end() || !found->second.can_open)
        return nullptr;
    return std::make_unique<SimProcessHandle>(found->second);
}

std::optional<std::uint32_t> SimDesktop::own_token_elevation()
{
    std::lock_guard lock(m_mutex);
    return m_world.own_token_elevation;
}

std::optional<std::uint32_t> SimDesktop::own_token_integrity_level()
{
    std::lock_guard lock(m_mutex);
    return m_world.own_token_integrity;
}

std::optional<std::u16string> SimDesktop::own_executable_path()
{
    std::lock_guard lock(m_mutex);
    return m_world.own_executable_path;
}

} // namespace nimbradock::os::sim
