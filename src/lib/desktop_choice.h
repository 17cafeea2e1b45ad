#pragma once
// Which desktop a run works against: "sim:FILE" for a simulated desktop loaded from a scenario,
// nothing for the platform's real desktop.

#include <expected>
#include <memory>
#include <string>

#include "os/desktop.h"

namespace nimbradock {

std::expected<std::unique_ptr<os::Desktop>, std::string> open_desktop(const std::string& choice);

}  // namespace nimbradock
