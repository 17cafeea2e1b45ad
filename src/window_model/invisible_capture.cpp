// The picture of a minimised window: restored fully transparent at the bottom of the Z order,
// printed, and put back exactly as it was (unless someone brought it forward meanwhile).

#include <array>

#include "window_model/capture.h"
#include "window_model/direct_capture.h"
#include "window_model/window_operations.h"

namespace nimbradock::wm {
namespace {

using namespace std::chrono_literals;

// A window that does not answer a null message within this long is not restored.
constexpr std::chrono::milliseconds kAnswerTimeout = 50ms;
// Waits before each attempt: a restored window may need a moment to paint.
constexpr std::array<std::chrono::milliseconds, 3> kAttemptWaits = { 0ms, 25ms, 40ms };
// A normal position beyond this is a parked window; one this small or smaller has nothing to show.
constexpr std::int32_t kParkedLimit = -10000;
constexpr std::int32_t kLargestTinySide = 31;

bool worth_restoring(const os::Rect& normal)
{
    return normal.right > kParkedLimit && normal.bottom > kParkedLimit && normal.width() > kLargestTinySide
        && normal.height() > kLargestTinySide;
}

} // namespace

// One invisible capture. Once the window's state is saved, destroying this puts it back.
class InvisibleCapture {
public:
    InvisibleCapture(Capture& capture, WindowHandle window, imaging::ThumbnailBox box)
        : m_capture(capture)
        , m_desktop(capture.m_desktop)
        , m_window(window)
        , m_box(box)
    {
    }
    ~InvisibleCapture()
    {
        if (m_saved)
            restore();
    }
    InvisibleCapture(const InvisibleCapture&) = delete;
    InvisibleCapture& operator=(const InvisibleCapture&) = delete;

    std::optional<std::string> run()
    {
        if (!m_desktop.queries.is_window(m_window) || !m_desktop.queries.is_window_visible(m_window))
            return std::nullopt;
        if (!m_desktop.queries.is_iconic(m_window)) {
            const auto picture = direct_capture(m_desktop, m_window, m_box, CopyFallback::Allowed);
            return picture ? encode_thumbnail(*picture) : std::nullopt;
        }
        if (!may_restore() || !save_state())
            return std::nullopt;
        if (!make_transparent() || !restore_behind_everything())
            return std::nullopt;
        return take_picture();
    }

private:
    struct SavedState {
        os::WindowPlacement placement;
        bool was_layered = false;
        os::LayeredAttributes layered;
        bool placement_changed = false;
        bool layering_changed = false;
        bool transitions_disabled = false;
    };

    // Never our own windows, never across the elevation barrier, never a window on another
    // virtual desktop or one that does not answer.
    bool may_restore()
    {
        const ProcessId pid = m_desktop.processes.window_process_id(m_window);
        if (pid == m_desktop.processes.current_process_id() || m_capture.m_discovery.behind_elevation_barrier(pid))
            return false;
        if (m_desktop.queries.cloaked(m_window).value_or(0) != 0)
            return false;
        return m_desktop.actions
            .send_message_timeout(m_window, os::msg::kNull, 0, 0, os::smto::kAbortIfHung, kAnswerTimeout)
            .has_value();
    }

    bool save_state()
    {
        const auto placement = m_desktop.actions.window_placement(m_window);
        if (!placement || !worth_restoring(placement->normal_position))
            return false;
        SavedState saved;
        saved.placement = *placement;
        saved.was_layered = (m_desktop.queries.window_ex_style(m_window) & os::ex_style::kLayered) != 0;
        if (saved.was_layered) {
            const auto layered = m_desktop.composition.layered_attributes(m_window);
            if (!layered)
                return false;
            saved.layered = *layered;
            // Fully transparent by its own attributes: it comes back visible.
            if (saved.layered.alpha == 0 && (saved.layered.flags & os::lwa::kAlpha))
                saved.layered.alpha = 255;
        }
        m_saved = saved;
        m_saved->transitions_disabled = m_desktop.composition.set_transitions(m_window, os::Transitions::ForceDisabled);
        return true;
    }

    bool make_transparent()
    {
        if (!m_saved->was_layered) {
            m_desktop.composition.set_window_ex_style(
                m_window, m_desktop.queries.window_ex_style(m_window) | os::ex_style::kLayered);
            if (!(m_desktop.queries.window_ex_style(m_window) & os::ex_style::kLayered))
                return false;
            // The added bit alone leaves the window undrawn until it gets attributes, so it
            // must come off again even if setting them fails.
            m_saved->layering_changed = true;
        }
        m_capture.m_under_invisible_capture.store(m_window);
        if (!m_desktop.composition.set_layered_attributes(m_window, os::LayeredAttributes { 0, 0, os::lwa::kAlpha }))
            return false;
        m_saved->layering_changed = true;
        return true;
    }

    bool restore_behind_everything()
    {
        os::WindowPlacement shown = m_saved->placement;
        shown.flags = 0;
        shown.show_command = os::ShowCommand::ShowNoActivate;
        if (!m_desktop.actions.set_window_placement(m_window, shown))
            return false;
        m_saved->placement_changed = true;
        if (m_desktop.queries.is_iconic(m_window))
            return false;
        m_desktop.actions.set_window_pos(m_window, os::insert_after::kBottom, os::Rect {},
            os::swp::kNoActivate | os::swp::kNoMove | os::swp::kNoSize);
        return true;
    }

    std::optional<std::string> take_picture()
    {
        for (const auto wait : kAttemptWaits) {
            if (wait > std::chrono::milliseconds::zero())
                m_desktop.clock.sleep_for(wait);
            // Someone else took the window over (closed, minimised or activated it): leave it.
            if (!m_desktop.queries.is_window(m_window) || m_desktop.queries.is_iconic(m_window)
                || m_desktop.queries.foreground_window() == m_window)
                return std::nullopt;
            const auto picture = direct_capture(m_desktop, m_window, m_box, CopyFallback::NotAllowed);
            if (picture && has_visible_content(*picture))
                return encode_thumbnail(*picture);
        }
        return std::nullopt;
    }

    void restore()
    {
        if (m_desktop.queries.is_window(m_window)) {
            restore_placement();
            restore_layering();
            if (m_saved->transitions_disabled)
                m_desktop.composition.set_transitions(m_window, os::Transitions::Enabled);
        }
        WindowHandle expected = m_window;
        m_capture.m_under_invisible_capture.compare_exchange_strong(expected, os::kNoWindow);
    }

    // A window the user activated meanwhile, or one tiling has just placed, stays on screen.
    void restore_placement()
    {
        if (!m_saved->placement_changed || m_desktop.queries.foreground_window() == m_window)
            return;
        if (m_capture.m_recently_placed.is_recent(m_window, m_desktop.clock.now()))
            return;
        m_desktop.actions.set_window_placement(m_window, m_saved->placement);
        if (!m_desktop.queries.is_iconic(m_window))
            m_desktop.actions.show_window(m_window, os::ShowCommand::ShowMinNoActive);
    }

    void restore_layering()
    {
        if (!m_saved->layering_changed)
            return;
        if (!m_saved->was_layered)
            m_desktop.composition.set_window_ex_style(
                m_window, m_desktop.queries.window_ex_style(m_window) & ~os::ex_style::kLayered);
        else
            m_desktop.composition.set_layered_attributes(m_window, m_saved->layered);
    }

    Capture& m_capture;
    WindowModelRoles m_desktop;
    WindowHandle m_window;
    imaging::ThumbnailBox m_box;
    std::optional<SavedState> m_saved;
};

std::optional<std::string> Capture::invisible_capture(WindowHandle window, imaging::ThumbnailBox box)
{
    InvisibleCapture capture(*this, window, box);
    return capture.run();
}

} // namespace nimbradock::wm
