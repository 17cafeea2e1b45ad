#pragma once
// How the compositor draws a window: its visible frame without the invisible resize borders,
// its layered transparency and its animated transitions.

#include <cstdint>
#include <optional>

#include "os/types.h"
#include "os/window_manipulation.h"

namespace nimbradock::os {

class WindowComposition {
public:
    virtual ~WindowComposition() = default;

    // DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS): the visible frame without the
    // invisible resize borders; nothing when the call fails.
    virtual std::optional<Rect> extended_frame_bounds(WindowHandle window) = 0;
    // DwmSetWindowAttribute(DWMWA_TRANSITIONS_FORCEDISABLED).
    virtual bool set_transitions(WindowHandle window, Transitions transitions) = 0;
    // SetWindowLongW(GWL_EXSTYLE) (a window becomes layered so); false when the call fails.
    virtual bool set_window_ex_style(WindowHandle window, std::uint32_t ex_style) = 0;
    // GetLayeredWindowAttributes; nothing on failure (a window without WS_EX_LAYERED, or one
    // drawn with UpdateLayeredWindow).
    virtual std::optional<LayeredAttributes> layered_attributes(WindowHandle window) = 0;
    virtual bool set_layered_attributes(WindowHandle window, const LayeredAttributes& attributes) = 0;
};

} // namespace nimbradock::os
