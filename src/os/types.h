#pragma once
// Portable value types shared by the platform layer and everything above it.
// Conversions to the operating system's own types happen inside the backends only.

#include <compare>
#include <cstdint>

namespace nimbradock::os {

// A top-level window handle as the command channel carries it: a signed 64-bit integer, 0 for none.
using WindowHandle = std::int64_t;
inline constexpr WindowHandle kNoWindow = 0;

using ProcessId = std::uint32_t;

// Screen rectangle in physical pixels; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Window style bits the discovery rules read (same values as the Win32 constants).
namespace style {
inline constexpr std::uint32_t kChild = 0x40000000;
inline constexpr std::uint32_t kVisible = 0x10000000;
inline constexpr std::uint32_t kMinimize = 0x20000000;
inline constexpr std::uint32_t kMaximize = 0x01000000;
inline constexpr std::uint32_t kSysMenu = 0x00080000;
inline constexpr std::uint32_t kThickFrame = 0x00040000; // resizable by the user
inline constexpr std::uint32_t kMaximizeBox = 0x00010000;
} // namespace style

namespace ex_style {
inline constexpr std::uint32_t kTransparent = 0x00000020;
inline constexpr std::uint32_t kToolWindow = 0x00000080;
inline constexpr std::uint32_t kTopmost = 0x00000008;
inline constexpr std::uint32_t kAppWindow = 0x00040000;
inline constexpr std::uint32_t kLayered = 0x00080000;
inline constexpr std::uint32_t kNoActivate = 0x08000000;
} // namespace ex_style

// Mandatory integrity levels (the RID of a token's mandatory label). The window manager keeps a
// process from driving the windows of a process at a higher level.
namespace integrity {
inline constexpr std::uint32_t kUntrusted = 0x0000;
inline constexpr std::uint32_t kLow = 0x1000;
inline constexpr std::uint32_t kMedium = 0x2000;
inline constexpr std::uint32_t kHigh = 0x3000;
inline constexpr std::uint32_t kSystem = 0x4000;
} // namespace integrity

} // namespace nimbradock::os
