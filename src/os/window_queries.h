#pragma once
// The window manager's answers about top-level windows: which exist, in what Z order, their
// styles, titles, classes, owners, show states and rectangles, and which has the foreground.
// Nothing here changes a window.
//
// Texts come back as UTF-16 code units exactly as the system holds them (possibly with unpaired
// surrogates); conversion and trimming are the caller's business.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/types.h"

namespace nimbradock::os {

class WindowQueries {
public:
    virtual ~WindowQueries() = default;

    // EnumWindows: handles front to back in Z order. Duplicates are possible; a failed
    // enumeration returns what was collected so far.
    virtual std::vector<WindowHandle> enum_windows() = 0;
    virtual bool is_window(WindowHandle window) = 0;
    virtual bool is_window_visible(WindowHandle window) = 0;
    virtual std::uint32_t window_style(WindowHandle window) = 0; // GWL_STYLE, 0 on failure
    virtual std::uint32_t window_ex_style(WindowHandle window) = 0; // GWL_EXSTYLE, 0 on failure
    // GetWindowTextLengthW.
    virtual int window_text_length(WindowHandle window) = 0;
    // GetWindowTextW into a zeroed buffer of `buffer_units`; nothing when it returns 0 or less.
    virtual std::optional<std::u16string> window_text(WindowHandle window, int buffer_units) = 0;
    // GetClassNameW into 256 units; nothing on failure.
    virtual std::optional<std::u16string> class_name(WindowHandle window) = 0;
    // GetWindow(GW_OWNER); kNoWindow when unowned.
    virtual WindowHandle owner(WindowHandle window) = 0;
    // DwmGetWindowAttribute(DWMWA_CLOAKED); nothing when the call fails.
    virtual std::optional<std::uint32_t> cloaked(WindowHandle window) = 0;
    virtual bool is_iconic(WindowHandle window) = 0;
    virtual bool is_zoomed(WindowHandle window) = 0;
    // GetWindowRect; nothing on failure.
    virtual std::optional<Rect> window_rect(WindowHandle window) = 0;
    // FindWindowExW(parent, none, class, none): the first direct child of that class.
    virtual WindowHandle find_child_window(WindowHandle parent, const std::u16string& class_name) = 0;
    virtual WindowHandle foreground_window() = 0;
};

} // namespace nimbradock::os
