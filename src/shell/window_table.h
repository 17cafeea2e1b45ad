#pragma once
// The windows the shell creates at start: one entry, the dock window. Fixed at build time.

#include <array>
#include <string_view>

namespace nimbradock::shell {

struct WindowTableEntry {
    std::string_view label;
    std::string_view title;
    std::string_view page; // path inside the page assets
    int width; // initial inner size, logical pixels
    int height;
    bool decorated;
    bool transparent;
};

inline constexpr std::array kWindowTable {
    WindowTableEntry { .label = "main",
        .title = "NimbraDock",
        .page = "index.html",
        .width = 1280,
        .height = 165,
        .decorated = false,
        .transparent = true },
};

} // namespace nimbradock::shell
