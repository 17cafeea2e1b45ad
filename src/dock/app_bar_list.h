#pragma once
// The list of windows that hold a screen reservation, kept in the user's temporary directory so
// that a later run can remove the reservations of a run that ended abnormally.

#include <string>
#include <string_view>
#include <vector>

#include "os/desktop.h"

namespace nimbradock {

inline constexpr std::string_view kAppBarListFileName = "nimbraos-dock-appbars.txt";

// One handle a line, signed decimal. Lines are trimmed; a line that is no integer is skipped.
std::vector<os::WindowHandle> parse_app_bar_list(std::string_view text);
// The handles joined by "\n", with no newline after the last.
std::string format_app_bar_list(const std::vector<os::WindowHandle>& windows);

// The list as the file holds it; empty when the file is missing or cannot be read.
std::vector<os::WindowHandle> read_app_bar_list(os::Desktop& desktop);
// Writes the file whole, or deletes it when the list is empty. Failures are ignored: the list
// only helps a later run clean up.
void write_app_bar_list(os::Desktop& desktop, const std::vector<os::WindowHandle>& windows);

} // namespace nimbradock
