// The simulated desktop's window manipulation: show states with their delays and refusals,
// the Z order with its topmost band, placements, the foreground lock and input attachment,
// layered attributes and messages. See docs/simulated-desktop.md for what is modelled.

#include <algorithm>
#include <limits>

#include "os/sim/sim_desktop.h"

namespace nimbradock::os::sim {
namespace {

// Where Windows parks a minimised window.
constexpr Rect kParkedRect { -32000, -32000, -31840, -31972 };

bool is_top_level(const SimWindow& window)
{
    return window.parent == kNoWindow;
}

bool is_topmost(const SimWindow& window)
{
    return (window.ex_style & ex_style::kTopmost) != 0;
}

enum class ShowChange { None, Minimize, Restore, Maximize, Show, Hide };

ShowChange change_of(ShowCommand command)
{
    switch (command) {
    case ShowCommand::Minimize:
    case ShowCommand::ShowMinimized:
    case ShowCommand::ShowMinNoActive:
        return ShowChange::Minimize;
    case ShowCommand::ShowNormal:
    case ShowCommand::Restore:
    case ShowCommand::ShowNoActivate:
        return ShowChange::Restore;
    case ShowCommand::ShowMaximized:
        return ShowChange::Maximize;
    case ShowCommand::Show:
    case ShowCommand::ShowNa:
        return ShowChange::Show;
    case ShowCommand::Hide:
        return ShowChange::Hide;
    }
    return ShowChange::None;
}

// The next window that takes over the foreground when the foreground window goes away or is
// minimised: the frontmost visible, unminimised top-level window.
WindowHandle next_foreground(const SimWorld& world, WindowHandle leaving)
{
    for (const SimWindow& window : world.windows) {
        if (is_top_level(window) && window.handle != leaving && window.visible && !window.iconic)
            return window.handle;
    }
    return kNoWindow;
}

void apply_change(SimWorld& world, SimWindow& window, ShowCommand command, TimePoint now)
{
    switch (change_of(command)) {
    case ShowChange::Minimize:
        if (window.refuses.minimize || window.iconic)
            break;
        window.restore_maximized = window.zoomed;
        if (!window.zoomed && window.rect)
            window.normal_rect = *window.rect;
        window.iconic = true;
        window.zoomed = false;
        window.visible = true;
        window.rect = kParkedRect;
        if (world.foreground == window.handle)
            world.foreground = next_foreground(world, window.handle);
        break;
    case ShowChange::Restore:
        window.visible = true;
        if (window.iconic) {
            if (window.refuses.restore)
                break;
            window.iconic = false;
            window.zoomed = window.restore_maximized;
            window.rect = window.zoomed ? window.maximized_rect : window.normal_rect;
            window.restored_at = now;
        } else if (window.zoomed) {
            window.zoomed = false;
            window.rect = window.normal_rect;
        }
        break;
    case ShowChange::Maximize:
        window.visible = true;
        if (window.refuses.maximize || window.zoomed)
            break;
        if (window.iconic)
            window.restored_at = now;
        else if (window.rect)
            window.normal_rect = *window.rect;
        window.iconic = false;
        window.zoomed = true;
        window.rect = window.maximized_rect;
        break;
    case ShowChange::Show:
        window.visible = true;
        break;
    case ShowChange::Hide:
        window.visible = false;
        if (world.foreground == window.handle)
            world.foreground = next_foreground(world, window.handle);
        break;
    case ShowChange::None:
        break;
    }
}

// Show and hide act at once; state changes wait for the window's delay.
void request_change(SimWorld& world, SimWindow& window, ShowCommand command, TimePoint now)
{
    const ShowChange change = change_of(command);
    const bool state_change
        = change == ShowChange::Minimize || change == ShowChange::Restore || change == ShowChange::Maximize;
    if (state_change && window.show_delay > Duration::zero()) {
        if (!window.pending_show)
            ++world.pending_shows;
        window.pending_show = command;
        window.pending_due = now + window.show_delay;
        return;
    }
    apply_change(world, window, command, now);
}

std::size_t first_non_topmost_index(const SimWorld& world)
{
    for (std::size_t i = 0; i < world.windows.size(); ++i) {
        if (is_top_level(world.windows[i]) && !is_topmost(world.windows[i]))
            return i;
    }
    return world.windows.size();
}

// Moves a top-level window in the Z order the way SetWindowPos does; false when the window
// to insert after does not exist.
bool reorder(SimWorld& world, WindowHandle handle, WindowHandle insert_after)
{
    auto it = std::ranges::find(world.windows, handle, &SimWindow::handle);
    if (it == world.windows.end() || !is_top_level(*it))
        return false;
    SimWindow moving = *it;
    const SimWindow* after = nullptr;
    if (insert_after != insert_after::kTop && insert_after != insert_after::kBottom
        && insert_after != insert_after::kTopmost && insert_after != insert_after::kNoTopmost) {
        after = world.find(insert_after);
        if (!after || !is_top_level(*after))
            return false;
        if (after->handle == handle)
            return true;
    }
    if (insert_after == insert_after::kNoTopmost && !is_topmost(moving))
        return true; // no effect on a window that is not topmost
    const bool after_topmost = after && is_topmost(*after);
    const WindowHandle after_handle = after ? after->handle : kNoWindow;

    world.windows.erase(it);
    std::size_t index = 0;
    if (insert_after == insert_after::kTopmost) {
        moving.ex_style |= ex_style::kTopmost;
        index = 0;
    } else if (insert_after == insert_after::kTop) {
        index = is_topmost(moving) ? 0 : first_non_topmost_index(world);
    } else if (insert_after == insert_after::kNoTopmost) {
        moving.ex_style &= ~ex_style::kTopmost;
        index = first_non_topmost_index(world);
    } else if (insert_after == insert_after::kBottom) {
        moving.ex_style &= ~ex_style::kTopmost;
        index = world.windows.size();
    } else if (after_topmost && !is_topmost(moving)) {
        // Right behind a topmost window: a window that ends up above other topmost windows
        // becomes topmost itself; behind the last of the band it stays as it is.
        auto anchor = std::ranges::find(world.windows, after_handle, &SimWindow::handle);
        index = static_cast<std::size_t>(anchor - world.windows.begin()) + 1;
        if (index < world.windows.size() && is_topmost(world.windows[index]))
            moving.ex_style |= ex_style::kTopmost;
    } else {
        if (!after_topmost)
            moving.ex_style &= ~ex_style::kTopmost;
        auto anchor = std::ranges::find(world.windows, after_handle, &SimWindow::handle);
        index = static_cast<std::size_t>(anchor - world.windows.begin()) + 1;
    }
    world.windows.insert(world.windows.begin() + static_cast<std::ptrdiff_t>(index), moving);
    return true;
}

void destroy(SimWorld& world, WindowHandle handle)
{
    std::erase_if(world.windows, [&](const SimWindow& w) {
        const bool gone = w.handle == handle || w.parent == handle;
        if (gone && w.pending_show)
            --world.pending_shows;
        if (gone && w.settling_to)
            --world.pending_moves;
        return gone;
    });
    if (world.foreground == handle)
        world.foreground = next_foreground(world, handle);
}

// Notes a call that moves a window or changes its show state; the caller fills in the rest.
SimWindowCall& record_call(SimWorld& world, SimCall kind, WindowHandle window, TimePoint at)
{
    SimWindowCall& call = world.window_calls.emplace_back();
    call.call = kind;
    call.window = window;
    call.at = at;
    return call;
}

// The rectangle of `size` at `at`, its far edges held in the coordinate range.
Rect rect_at(Point at, Point size)
{
    const auto end = [](std::int32_t start, std::int32_t span) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t { start } + span,
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    return Rect { at.x, at.y, end(at.x, size.x), end(at.y, size.y) };
}

bool is_state_command(ShowCommand command)
{
    const ShowChange change = change_of(command);
    return change == ShowChange::Minimize || change == ShowChange::Restore || change == ShowChange::Maximize;
}

} // namespace

bool SimWorld::thread_exists(ThreadId thread) const
{
    if (thread == 0)
        return false;
    if (thread == own_thread_id)
        return true;
    return std::ranges::any_of(windows, [thread](const SimWindow& w) { return w.thread() == thread; });
}

bool SimWorld::shares_input(ThreadId thread, ThreadId other) const
{
    if (thread == other)
        return true;
    // Attachments join input queues in both directions and chain.
    std::vector<ThreadId> reached { thread };
    for (std::size_t i = 0; i < reached.size(); ++i) {
        for (const auto& [a, b] : attached_inputs) {
            const ThreadId next = a == reached[i] ? b : b == reached[i] ? a : 0;
            if (next == 0 || std::ranges::find(reached, next) != reached.end())
                continue;
            if (next == other)
                return true;
            reached.push_back(next);
        }
    }
    return false;
}

namespace {

// Opens or closes the windows of the timeline steps that have fallen due.
void play_timeline(SimWorld& world, TimePoint now)
{
    std::size_t played = 0;
    for (; played < world.timeline.size() && TimePoint(world.timeline[played].at) <= now; ++played) {
        SimTimelineStep& step = world.timeline[played];
        if (step.close != kNoWindow)
            destroy(world, step.close);
        if (!step.open.empty() && !world.find(step.open.front().handle)) {
            const bool topmost = is_topmost(step.open.front());
            auto front
                = world.windows.begin() + static_cast<std::ptrdiff_t>(topmost ? 0 : first_non_topmost_index(world));
            world.windows.insert(front, step.open.begin(), step.open.end());
        }
        if (SimWindow* restoring = world.find(step.restore); restoring && restoring->iconic)
            apply_change(world, *restoring, ShowCommand::Restore, TimePoint(step.at));
        // A program that shows its own window is let into the foreground, lock or not.
        for (const WindowHandle coming : { step.restore, step.activate }) {
            if (coming != kNoWindow && reorder(world, coming, insert_after::kTop))
                world.foreground = coming;
        }
    }
    world.timeline.erase(world.timeline.begin(), world.timeline.begin() + static_cast<std::ptrdiff_t>(played));
}

} // namespace

void SimDesktop::settle()
{
    const TimePoint now = m_clock.now();
    if (!m_world.timeline.empty())
        play_timeline(m_world, now);
    // Every call settles first: skip the walk over all windows when nothing waits.
    for (std::size_t i = 0; m_world.pending_shows > 0 && i < m_world.windows.size(); ++i) {
        SimWindow& window = m_world.windows[i];
        if (window.pending_show && window.pending_due <= now) {
            const ShowCommand command = *window.pending_show;
            window.pending_show.reset();
            --m_world.pending_shows;
            apply_change(m_world, window, command, window.pending_due);
        }
    }
    if (m_world.pending_moves > 0)
        m_world.settle_moves(now);
}

bool SimDesktop::show_window(WindowHandle window, ShowCommand command)
{
    return change_window(window, false, [&](SimWindow& w) {
        record_call(m_world, SimCall::ShowWindow, window, m_clock.now()).show_command = command;
        const bool was_visible = w.visible;
        request_change(m_world, w, command, m_clock.now());
        return was_visible;
    });
}

bool SimDesktop::show_window_async(WindowHandle window, ShowCommand command)
{
    return change_window(window, false, [&](SimWindow& w) {
        record_call(m_world, SimCall::ShowWindowAsync, window, m_clock.now()).show_command = command;
        // A hung window never handles the request, but posting it works.
        if (!w.hung)
            request_change(m_world, w, command, m_clock.now());
        return true;
    });
}

bool SimDesktop::set_window_pos(WindowHandle window, WindowHandle insert_after, const Rect& rect, std::uint32_t flags)
{
    std::unique_lock lock(m_mutex);
    settle();
    SimWindow* found = m_world.find(window);
    if (!found)
        return false;
    SimWindowCall& call = record_call(m_world, SimCall::SetWindowPos, window, m_clock.now());
    call.insert_after = insert_after;
    call.rect = rect;
    call.flags = flags;
    if (found->set_pos_fails)
        return false;
    const bool moves = (flags & (swp::kNoMove | swp::kNoSize)) != (swp::kNoMove | swp::kNoSize);
    if (!found->iconic && moves) {
        const Rect now = found->rect.value_or(Rect {});
        const Point at = (flags & swp::kNoMove) ? Point { now.left, now.top } : Point { rect.left, rect.top };
        const Point size
            = (flags & swp::kNoSize) ? Point { now.width(), now.height() } : Point { rect.width(), rect.height() };
        const Rect next = m_world.land_move(*found, rect_at(at, size), m_clock.now());
        found->rect = next;
        if (!found->zoomed)
            found->normal_rect = next;
    }
    if (flags & swp::kShowWindow)
        found->visible = true;
    if (flags & swp::kHideWindow)
        found->visible = false;
    const bool done = (flags & swp::kNoZOrder) != 0 || reorder(m_world, window, insert_after);
    tell_follower(lock, window);
    return done;
}

std::expected<void, std::string> SimDesktop::drag_by_user(WindowHandle window, const Rect& by)
{
    std::unique_lock lock(m_mutex);
    settle();
    SimWindow* found = m_world.find(window);
    if (!found || !is_top_level(*found) || !found->visible || found->iconic || found->cloaked.value_or(0) != 0
        || !found->rect)
        return std::unexpected("window " + std::to_string(window) + " is not on screen, so nobody can drag it");
    const Rect dragged = SimWorld::shifted(found->zoomed ? found->normal_rect : *found->rect, by);
    // In 64 bits: edges dragged apart across the coordinate range give a size no int32 holds.
    const auto fits = [](std::int32_t low, std::int32_t high) {
        const std::int64_t size = std::int64_t { high } - low;
        return size > 0 && size <= std::numeric_limits<std::int32_t>::max();
    };
    if (!fits(dragged.left, dragged.right) || !fits(dragged.top, dragged.bottom))
        return std::unexpected(std::string("a drag must leave a window with a width and a height that a "
                                           "rectangle can hold"));
    found->zoomed = false;
    // A late settle of an earlier programmatic move must not undo the user's drag.
    if (found->settling_to) {
        found->settling_to.reset();
        --m_world.pending_moves;
    }
    found->rect = SimWorld::held_to_min_size(*found, dragged);
    found->normal_rect = *found->rect;
    // The press that starts a drag activates the window, whatever the foreground lock says.
    m_world.foreground = window;
    reorder(m_world, window, insert_after::kTop);
    tell_follower(lock, window);
    return {};
}

bool SimDesktop::bring_window_to_top(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    settle();
    return reorder(m_world, window, insert_after::kTop);
}

bool SimDesktop::set_foreground_window(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    settle();
    const SimWindow* target = m_world.find(window);
    if (!target || !is_top_level(*target))
        return false;
    const SimWindow* current = m_world.find(m_world.foreground);
    const bool allowed
        = !m_world.foreground_lock || !current || m_world.shares_input(m_world.own_thread_id, current->thread());
    if (!allowed)
        return false;
    m_world.foreground = window;
    reorder(m_world, window, insert_after::kTop);
    return true;
}

bool SimDesktop::allow_set_foreground_window(ProcessId pid)
{
    std::lock_guard lock(m_mutex);
    m_world.allowed_foreground.push_back(pid);
    return true;
}

ThreadId SimDesktop::current_thread_id()
{
    std::lock_guard lock(m_mutex);
    return m_world.own_thread_id;
}

ThreadId SimDesktop::window_thread_id(WindowHandle window)
{
    return with_window(window, ThreadId { 0 }, [](const SimWindow& w) { return w.thread(); });
}

bool SimDesktop::attach_thread_input(ThreadId thread, ThreadId attach_to, InputAttachment how)
{
    std::lock_guard lock(m_mutex);
    auto& pairs = m_world.attached_inputs;
    const auto pair = std::make_pair(thread, attach_to);
    if (how == InputAttachment::Detach) {
        auto found = std::ranges::find(pairs, pair);
        if (found == pairs.end())
            return false;
        pairs.erase(found);
        return true;
    }
    if (thread == attach_to || !m_world.thread_exists(thread) || !m_world.thread_exists(attach_to))
        return false;
    pairs.push_back(pair);
    return true;
}

bool SimDesktop::is_hung_app_window(WindowHandle window)
{
    return with_window(window, false, [](const SimWindow& w) { return w.hung; });
}

std::optional<WindowPlacement> SimDesktop::window_placement(WindowHandle window)
{
    return with_window(window, std::optional<WindowPlacement> {}, [](const SimWindow& w) {
        WindowPlacement placement;
        placement.flags = w.iconic && w.restore_maximized ? placement_flags::kRestoreToMaximized : 0;
        placement.show_command = w.iconic ? ShowCommand::ShowMinimized
            : w.zoomed                    ? ShowCommand::ShowMaximized
                                          : ShowCommand::ShowNormal;
        placement.min_position = Point { -1, -1 };
        placement.max_position = Point { -1, -1 };
        placement.normal_position = w.iconic || w.zoomed ? w.normal_rect : w.rect.value_or(w.normal_rect);
        return std::optional(placement);
    });
}

bool SimDesktop::set_window_placement(WindowHandle window, const WindowPlacement& placement)
{
    return change_window(window, false, [&](SimWindow& w) {
        SimWindowCall& call = record_call(m_world, SimCall::SetWindowPlacement, window, m_clock.now());
        call.show_command = placement.show_command;
        call.rect = placement.normal_position;
        call.flags = placement.flags;
        // The flag tells how a minimised window comes back, both for this call's own show
        // command and for later restores.
        const bool restore_maximized = (placement.flags & placement_flags::kRestoreToMaximized) != 0;
        w.normal_rect = placement.normal_position;
        if (w.iconic)
            w.restore_maximized = restore_maximized;
        else if (!w.zoomed)
            w.rect = placement.normal_position;
        if (is_state_command(placement.show_command))
            request_change(m_world, w, placement.show_command, m_clock.now());
        else
            apply_change(m_world, w, placement.show_command, m_clock.now());
        if (w.iconic)
            w.restore_maximized = restore_maximized;
        return true;
    });
}

bool SimDesktop::set_window_ex_style(WindowHandle window, std::uint32_t bits)
{
    return change_window(window, false, [&](SimWindow& w) {
        if (w.layered_bit_locked)
            bits = (bits & ~ex_style::kLayered) | (w.ex_style & ex_style::kLayered);
        if (!(bits & ex_style::kLayered)) {
            w.layered.reset();
            w.layered_by_update = false;
        }
        w.ex_style = bits;
        return true;
    });
}

std::optional<LayeredAttributes> SimDesktop::layered_attributes(WindowHandle window)
{
    return with_window(
        window, std::optional<LayeredAttributes> {}, [](const SimWindow& w) -> std::optional<LayeredAttributes> {
            if (!(w.ex_style & ex_style::kLayered) || w.layered_by_update)
                return std::nullopt;
            return w.layered;
        });
}

bool SimDesktop::set_layered_attributes(WindowHandle window, const LayeredAttributes& attributes)
{
    return change_window(window, false, [&](SimWindow& w) {
        if (!(w.ex_style & ex_style::kLayered) || w.set_layered_fails)
            return false;
        w.layered = attributes;
        w.layered_by_update = false;
        return true;
    });
}

std::optional<Rect> SimDesktop::extended_frame_bounds(WindowHandle window)
{
    return with_window(window, std::optional<Rect> {}, [](const SimWindow& w) -> std::optional<Rect> {
        if (!w.frame_inset || !w.rect)
            return std::nullopt;
        const Rect& inset = *w.frame_inset;
        return Rect { w.rect->left + inset.left, w.rect->top + inset.top, w.rect->right - inset.right,
            w.rect->bottom - inset.bottom };
    });
}

bool SimDesktop::set_transitions(WindowHandle window, Transitions transitions)
{
    return change_window(window, false, [&](SimWindow& w) {
        if (!w.frame_inset)
            return false;
        w.transitions_disabled = transitions == Transitions::ForceDisabled;
        return true;
    });
}

bool SimDesktop::post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t)
{
    std::lock_guard lock(m_mutex);
    settle();
    SimWindow* found = m_world.find(window);
    if (!found || found->post_fails)
        return false;
    m_world.posted.push_back({ window, message, wparam });
    // A hung window leaves its messages in the queue.
    if (found->hung)
        return true;
    if (message == msg::kClose && !found->refuses.close) {
        destroy(m_world, window);
    } else if (message == msg::kSysCommand && wparam == msg::kScMinimize) {
        request_change(m_world, *found, ShowCommand::Minimize, m_clock.now());
    } else if (message == msg::kSysCommand && wparam == msg::kScRestore) {
        request_change(m_world, *found, ShowCommand::Restore, m_clock.now());
    }
    return true;
}

std::optional<std::intptr_t> SimDesktop::send_message_timeout(WindowHandle window, std::uint32_t message,
    std::uintptr_t wparam, std::intptr_t, std::uint32_t flags, std::chrono::milliseconds timeout)
{
    Duration wait { 0 };
    std::optional<std::intptr_t> answer;
    {
        std::lock_guard lock(m_mutex);
        settle();
        const SimWindow* found = m_world.find(window);
        if (!found)
            return std::nullopt;
        if (found->hung) {
            // With SMTO_ABORTIFHUNG the call gives up at once; otherwise it waits the timeout out.
            wait = (flags & smto::kAbortIfHung) ? Duration::zero() : Duration(timeout);
        } else if (found->reply_delay > Duration(timeout)) {
            wait = timeout;
        } else {
            wait = found->reply_delay;
            if (message == msg::kGetIcon) {
                const IconHandle icon = wparam == msg::kIconBig ? found->icon_big
                    : wparam == msg::kIconSmall2 ? (found->icon_small ? found->icon_small : found->icon_big)
                                                 : found->icon_small;
                answer = static_cast<std::intptr_t>(icon);
            } else {
                answer = 0;
            }
        }
    }
    if (wait > Duration::zero())
        m_clock.sleep_for(wait);
    return answer;
}

} // namespace nimbradock::os::sim
