#pragma once
// The new-window policy: a page's request for a new window (the identity provider's sign-in
// popup) becomes a popup window of our own, labelled "oauth-popup-N" with N counting from 1 over
// the life of the process, 500 x 640 unless the request asked for a size.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace nimbradock::shell {

inline constexpr int kPopupWidth = 500; // logical pixels
inline constexpr int kPopupHeight = 640; // logical pixels
inline constexpr std::string_view kPopupTitle = "Google";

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

} // namespace nimbradock::shell
