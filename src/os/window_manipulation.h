#pragma once
// Values the window manipulation methods of the platform layer take and give: show commands,
// Z order positions, placements, layered attributes and the few messages the window model
// sends. Numbers equal their Win32 counterparts so that the backend passes them through.

#include <cstdint>

#include "os/types.h"

namespace nimbradock::os {

using ThreadId = std::uint32_t;

// ShowWindow commands.
enum class ShowCommand : std::uint32_t {
    Hide = 0,
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
    ShowNoActivate = 4,
    Show = 5,
    Minimize = 6,
    ShowMinNoActive = 7,
    ShowNa = 8,
    Restore = 9,
};

// Where SetWindowPos puts a window in the Z order: after another window, or one of these.
namespace insert_after {
inline constexpr WindowHandle kTop = 0;
inline constexpr WindowHandle kBottom = 1;
inline constexpr WindowHandle kTopmost = -1;
inline constexpr WindowHandle kNoTopmost = -2;
} // namespace insert_after

// SetWindowPos flags.
namespace swp {
inline constexpr std::uint32_t kNoSize = 0x0001;
inline constexpr std::uint32_t kNoMove = 0x0002;
inline constexpr std::uint32_t kNoZOrder = 0x0004;
inline constexpr std::uint32_t kNoRedraw = 0x0008;
inline constexpr std::uint32_t kNoActivate = 0x0010;
inline constexpr std::uint32_t kFrameChanged = 0x0020;
inline constexpr std::uint32_t kShowWindow = 0x0040;
inline constexpr std::uint32_t kHideWindow = 0x0080;
inline constexpr std::uint32_t kNoOwnerZOrder = 0x0200;
inline constexpr std::uint32_t kNoSendChanging = 0x0400;
inline constexpr std::uint32_t kAsyncWindowPos = 0x4000;
} // namespace swp

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// WINDOWPLACEMENT without its length field (the backend fills in 44).
struct WindowPlacement {
    std::uint32_t flags = 0;
    ShowCommand show_command = ShowCommand::ShowNormal;
    Point min_position;
    Point max_position;
    Rect normal_position;
    friend constexpr bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

namespace placement_flags {
inline constexpr std::uint32_t kSetMinPosition = 0x0001;
inline constexpr std::uint32_t kRestoreToMaximized = 0x0002;
inline constexpr std::uint32_t kAsyncWindowPlacement = 0x0004;
} // namespace placement_flags

// GetLayeredWindowAttributes / SetLayeredWindowAttributes.
struct LayeredAttributes {
    std::uint32_t colour_key = 0; // COLORREF
    std::uint8_t alpha = 255;
    std::uint32_t flags = 0; // lwa::
    friend constexpr bool operator==(const LayeredAttributes&, const LayeredAttributes&) = default;
};

namespace lwa {
inline constexpr std::uint32_t kColourKey = 0x1;
inline constexpr std::uint32_t kAlpha = 0x2;
} // namespace lwa

enum class InputAttachment { Attach, Detach };
enum class Transitions { Enabled, ForceDisabled };

// AllowSetForegroundWindow's "any process".
inline constexpr ProcessId kAnyProcess = 0xFFFFFFFF;

// The messages the window model sends or posts, with their parameters.
namespace msg {
inline constexpr std::uint32_t kNull = 0x0000;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kGetIcon = 0x007F;
inline constexpr std::uint32_t kSysCommand = 0x0112;
inline constexpr std::uintptr_t kScMinimize = 0xF020;
inline constexpr std::uintptr_t kScRestore = 0xF120;
inline constexpr std::uintptr_t kIconSmall = 0;
inline constexpr std::uintptr_t kIconBig = 1;
inline constexpr std::uintptr_t kIconSmall2 = 2;
} // namespace msg

// Virtual-key codes.
namespace vk {
inline constexpr std::int32_t kLeftButton = 0x01;
} // namespace vk

// SendMessageTimeoutW flags.
namespace smto {
inline constexpr std::uint32_t kNormal = 0x0000;
inline constexpr std::uint32_t kBlock = 0x0001;
inline constexpr std::uint32_t kAbortIfHung = 0x0002;
} // namespace smto

} // namespace nimbradock::os
