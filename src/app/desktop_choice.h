#pragma once
// Which desktop a run works against: "sim:FILE" for a simulated desktop loaded from a scenario,
// nothing for the platform's real desktop.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "os/desktop.h"

namespace nimbradock {

// `command` names what the desktop is for: commands that never ask the desktop anything (the
// browser sign-in) also run where the platform has no real desktop backend.
std::expected<std::unique_ptr<os::Desktop>, std::string> open_desktop(
    const std::string& choice, std::string_view command = {});

} // namespace nimbradock
