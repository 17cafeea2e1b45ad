#pragma once
// The list of windows that hold a screen reservation, kept in the user's temporary directory so
// that a later run can remove the reservations of a run that ended abnormally.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dock/dock_roles.h"

namespace nimbradock {

inline constexpr std::string_view kAppBarListFileName = "nimbraos-dock-appbars.txt";

// One handle a line, signed decimal. Lines are trimmed; a line that is no integer is skipped.
std::vector<os::WindowHandle> parse_app_bar_list(std::string_view text);
// The handles joined by "\n", with no newline after the last.
std::string format_app_bar_list(const std::vector<os::WindowHandle>& windows);

// The list as the file holds it; empty when the file is missing or cannot be read.
std::vector<os::WindowHandle> read_app_bar_list(const DockRoles& desktop);
// Writes the file whole, or deletes it when the list is empty. The text goes to a file of its own
// beside it first, which then replaces the list, so a reader never sees half a list. Failures are
// ignored: the list only helps a later run clean up.
void write_app_bar_list(const DockRoles& desktop, const std::vector<os::WindowHandle>& windows);

// Reads the list, lets `change` edit it and writes it back, all while holding `lock`, so that two
// threads editing the list never lose each other's change. `change` makes no system calls that
// can wait on another process.
void edit_app_bar_list(
    const DockRoles& desktop, std::mutex& lock, const std::function<void(std::vector<os::WindowHandle>&)>& change);

} // namespace nimbradock
