#pragma once
// The new-window policy: a page's request for a new window (the identity provider's sign-in
// popup) becomes a popup window of our own, labelled "oauth-popup-N" with N counting from 1 over
// the life of the process, 500 x 640 unless the request asked for a size, and never larger than
// the monitor's work area or outside it. Only https addresses get one; any other request is
// denied as a popup that cannot be created.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace nimbradock::shell {

inline constexpr int kPopupWidth = 500; // logical pixels
inline constexpr int kPopupHeight = 640; // logical pixels
inline constexpr std::string_view kPopupTitle = "Google";

// Popups exist for the identity provider's own pages, which are https. file:, data:,
// javascript:, about:, plain http and custom schemes (the dock's own page included) are denied.
bool popup_address_allowed(std::string_view uri);

class PopupCounter {
public:
    // "oauth-popup-" and the next number; the first label ends in 1.
    std::string next_label();

private:
    std::atomic<unsigned> m_next { 1 };
};

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct PopupPlacement {
    int width = kPopupWidth;
    int height = kPopupHeight;
    std::optional<WindowRect> position; // only x and y are meaningful
};

// The web engine reports a request's window features as one rectangle that starts from the
// opener's own window rectangle and takes each coordinate the features name. A coordinate that
// still equals the opener's was therefore not asked for (a request for exactly the opener's value
// reads the same and gets the default).
PopupPlacement popup_placement(const WindowRect& requested, const WindowRect& opener);

// `placement` inside `work_area` (the usable area of the popup's monitor, in the same units): no
// wider or taller than it, and a position moved so that the whole popup lies inside it.
PopupPlacement clamp_to_work_area(PopupPlacement placement, const WindowRect& work_area);

} // namespace nimbradock::shell
